// For glue built with the engine's sources (the page): a converter that
// also finds which characters made its counts and where the first of each
// kind is, as -v shows them. Not part of the library's interface.
#pragma once

#include "api/tranko.h"
#include "convert/problem_finder.h"

namespace tranko {

// As tranko_open2, with the problem finder on.
tranko_converter* openFindingProblems(const char* from, const char* to, unsigned flags,
                                      const char* fill);

// What the finder of a converter from openFindingProblems found so far.
const ProblemFinder& problemsOf(const tranko_converter& c);

}  // namespace tranko
