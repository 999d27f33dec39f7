// Random text for the tests that compare kernels.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace tranko::reference {

// Text that exercises every path: ASCII runs, letters and other bytes of
// every page, NUL, byte 248, TeX fragments with braces and separators, and
// UTF-8: letters precomposed and decomposed, characters of every length, and
// malformed sequences of every kind.
std::string randomText(std::mt19937& random, std::size_t size);

}  // namespace tranko::reference
