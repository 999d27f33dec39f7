// The variants of the UTF-8 input kernel, for utf8_conversion.cpp to choose
// from; each is convertFromUtf8 for one variant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/utf8.h"
#include "codepages/utf8_conversion.h"

namespace tranko::utf8 {

// Characters start before this index of the input: while more input is to
// come, each of them then ends before `fill`.
constexpr std::size_t charactersEnd(std::size_t fill, bool moreInput) {
  return moreInput ? (fill >= kLongestUtf8 - 1 ? fill - (kLongestUtf8 - 1) : 0) : fill;
}

Utf8Converted convertPortable(const Utf8Target& target, std::span<const std::uint8_t> input,
                              std::size_t position, bool moreInput, std::uint8_t* out,
                              std::size_t flushAt);

#if defined(__x86_64__)
Utf8Converted convertSse2(const Utf8Target& target, std::span<const std::uint8_t> input,
                          std::size_t position, bool moreInput, std::uint8_t* out,
                          std::size_t flushAt);
#endif

}  // namespace tranko::utf8
