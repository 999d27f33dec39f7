// Telling a file that is no text at all from text in any page.
#pragma once

#include <cstdint>
#include <span>

namespace tranko::guess {

// Whether the bytes are no text in any page: they hold a NUL byte, more than
// a few control characters other than tab, line feed, form feed, carriage
// return and escape, or they begin as a well-known binary format does.
bool looksBinary(std::span<const std::uint8_t> bytes);

}  // namespace tranko::guess
