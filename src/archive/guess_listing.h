// --guess: the page of each file named, or of each file in the trees named.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tranko {

// Prints "FILE: NAME" for every file, converting nothing; with `recursive`,
// for every regular file in the trees of the directories named. The lines
// are data and end in LF. Gives 0 when each got a page or "ascii", 5 when one
// is mixed, unknown or binary, 3 when one cannot be read; the highest of them.
// With `repair`, a text that went through a chain of misreadings is named
// "PAGE, CHAIN": the page it is in, then the chain as repairName shows it.
int guessPages(const std::vector<std::string>& files, bool recursive, bool repair,
               std::ostream& out);

}  // namespace tranko
