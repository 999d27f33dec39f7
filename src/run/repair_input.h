// --repair: text that an earlier conversion broke is mended before it is
// converted.
#pragma once

#include <optional>

#include "cli/run_settings.h"
#include "convert/converter.h"
#include "guess/repair.h"
#include "run/run_state.h"

namespace tranko {

// Reads the first block of the opened input into the converter. When the
// text went through a chain of misreadings, reads the rest, undoes the
// chain and starts the converter again with `options` on the mended bytes,
// in the page the chain leads to, and gives the chain; without a chain the
// block stays to be guessed as usual. A text whose rest does not undo as its
// start did is converted as it is. False, with the failure set, when a read
// fails.
bool takeRepair(const RunSettings& settings, RunState& state, ConverterOptions options,
                std::optional<guess::Repair>& taken);

}  // namespace tranko
