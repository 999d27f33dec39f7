#pragma once

#include <string_view>

namespace tranko {

// The usage screen, with its CR LF line ends.
std::string_view usageScreen();

}  // namespace tranko
