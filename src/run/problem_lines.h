// The lines of -v: for each kind of problem the run counted, which
// characters made it and where the first of them is.
#pragma once

#include <string>
#include <string_view>

#include "convert/problem_finder.h"

namespace tranko {

// One line per kind that has a count, each ended by CR LF, as in
//   Non-alphabet characters: ¤ byte 0xA4, § byte 0xA7; first at line 3, column 17
// with up to five distinct characters, then ", ..." when there are more.
std::string problemLines(const ProblemFinder& finder);

// The same lines from the finder's records, each after `indent`.
std::string problemLines(const ProblemRecords& records, std::string_view indent = {});

}  // namespace tranko
