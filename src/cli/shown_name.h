// File names as messages, listings and the progress line show them.
#pragma once

#include <string>
#include <string_view>

namespace tranko {

// A name with control characters (below 32, and 127) is quoted, with those
// characters escaped as \n, \t, \r, \033 and the like, so that it can neither
// break a line nor send a sequence to a terminal; quotes and backslashes in
// such a name are escaped too. Any other name is shown as it is.
std::string shownName(std::string_view name);

}  // namespace tranko
