// Guessing the input page: for -i:auto before a conversion, and --guess.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/run_settings.h"
#include "run/run_state.h"

namespace tranko {

// With the input page "auto": reads the first block of the opened input into
// the converter, which guesses its page; prints which one it took. False,
// with the failure set, when the block cannot be read or the guess names no
// page.
bool takeGuessedPage(const RunSettings& settings, RunState& state, std::ostream& out);

// Prints "FILE: NAME" for every file, converting nothing; with `recursive`,
// for every regular file in the trees of the directories named. The lines
// are data and end in LF. Gives 0 when each got a page or "ascii", 5 when one
// is mixed, unknown or binary, 3 when one cannot be read; the highest of them.
int guessPages(const std::vector<std::string>& files, bool recursive, std::ostream& out);

}  // namespace tranko
