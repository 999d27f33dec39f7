// Guessing the input page: for -i:auto before a conversion, and --guess.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/run_settings.h"
#include "guess/page_guess.h"
#include "run/run_state.h"

namespace tranko {

// Reads the first block of the opened input (a file, or a stream) and
// guesses its page; the guess of a block that cannot be read is unknown,
// with the failure set.
guess::Guess guessFirstBlock(const RunSettings& settings, RunState& state);

// With the input page "auto": reads the first block of the opened input,
// guesses its page, prints which one it took and puts it into the settings
// (the output page too when it follows the input). False, with the failure
// set, when the block cannot be read or the guess names no page.
bool takeGuessedPage(RunSettings& settings, RunState& state, std::ostream& out);

// Prints "FILE: NAME" for every file, converting nothing. Gives 0 when each
// got a page or "ascii", 5 when one is mixed or unknown, 3 when one cannot be
// read; the highest of them.
int guessPages(const std::vector<std::string>& files, std::ostream& out);

}  // namespace tranko
