// The report of an archive run: JSON Lines, one object per file, in walk order.
#pragma once

#include <string>
#include <string_view>

#include "archive/file_job.h"

namespace tranko {

// One line, with its LF. A path that is not valid UTF-8 is written with
// U+FFFD in "path" and its exact bytes in hexadecimal in "path_hex". With
// -v, "problems" lists each kind of problem counted, as in
//   {"kind":"unconvertible","count":2,"characters":[{"code_point":216,"text":"Ø"},
//    {"byte":164,"code_point":164,"text":"¤"}],"more":false,"line":3,"column":17}
std::string reportLine(const FileResult& result);

// A JSON string of the text, as the report writes one; `exact` says whether
// it was valid UTF-8. The text's bytes in hexadecimal, for "path_hex".
std::string reportJsonString(std::string_view text, bool* exact = nullptr);
std::string reportHex(std::string_view bytes);

// The name of an outcome, as the report and the lines show it.
const char* outcomeName(FileOutcome outcome);

}  // namespace tranko
