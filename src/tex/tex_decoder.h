// Input page 0: TeX accent commands back into letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/kernel_variant.h"

namespace tranko {

// How far one call of the decoder got.
struct TeXDecoded {
  std::size_t position;   // the first input byte not decoded
  std::size_t workCount;  // bytes put into the work buffer
};

// The room `work` needs beyond one byte per input byte: plain text is copied
// a word at a time.
inline constexpr std::size_t kTeXWorkRoom = 8;

// A code for `rawHigh` below: above every letter's internal code.
inline constexpr std::uint8_t kRawTeXByte = 0xFF;

// Decodes the input from the position into `work` (room for one byte per
// input byte, and kTeXWorkRoom more): accent commands that stand for one of
// the 44 letters become its internal code, everything else is copied byte
// for byte.
//
// While more input is to come, no construct is read across the end of the
// input given: the block ends before its backslash and the bytes from there
// on are decoded with the next block, so that the result never depends on
// where a block happens to end.
//
// With `rawHigh` set, every byte above 127 that is copied from the text
// becomes that code (0: none does), so that a raw byte can be told from a
// decoded letter. Every variant gives the same work bytes and stops at the
// same position.
TeXDecoded decodeTeX(std::span<const std::uint8_t> input, std::size_t position, bool moreInput,
                     std::uint8_t* work, std::uint8_t rawHigh, KernelVariant variant);

}  // namespace tranko
