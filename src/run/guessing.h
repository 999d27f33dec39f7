// Guessing the input page for -i:auto before a conversion.
#pragma once

#include <ostream>

#include "cli/run_settings.h"
#include "run/run_state.h"

namespace tranko {

// With the input page "auto": reads the first block of the opened input into
// the converter, which guesses its page; prints which one it took. False,
// with the failure set, when the block cannot be read or the guess names no
// page.
bool takeGuessedPage(const RunSettings& settings, RunState& state, std::ostream& out);

}  // namespace tranko
