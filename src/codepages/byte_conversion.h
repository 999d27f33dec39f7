// The byte decoder and encoder, for input and output pages 1 to 6.
#pragma once

#include "cli/run_settings.h"
#include "run/run_state.h"

namespace tranko {

// Decodes input[position, fill) into the work buffer as one block.
void decodeBlock(RunState& state);

// Encodes the work buffer into the output page and writes it. A character
// without a letter code in the output page is passed through unchanged and
// counted; it also counts as a collision when it reads as a letter there.
bool encodeBlock(RunState& state, const RunSettings& settings);

}  // namespace tranko
