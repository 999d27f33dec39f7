#pragma once

#include <string_view>

namespace tranko {

// Every message line ends with a carriage return and a line feed.
inline constexpr const char* kLineEnd = "\r\n";

// The usage screen, with its CR LF line ends.
std::string_view usageScreen();

}  // namespace tranko
