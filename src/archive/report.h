// The report of an archive run: JSON Lines, one object per file, in walk order.
#pragma once

#include <string>

#include "archive/file_job.h"

namespace tranko {

// One line, with its LF. A path that is not valid UTF-8 is written with
// U+FFFD in "path" and its exact bytes in hexadecimal in "path_hex".
std::string reportLine(const FileResult& result);

// The name of an outcome, as the report and the lines show it.
const char* outcomeName(FileOutcome outcome);

}  // namespace tranko
