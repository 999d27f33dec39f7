// Eight bytes at a time in a 64-bit word: the constants and steps that the
// kernels share for finding the bytes that need more than a copy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tranko {

inline constexpr std::uint64_t kEveryByteOne = 0x0101010101010101;
inline constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080;  // the top bit of each byte
inline constexpr std::uint64_t kEveryByteLow7 = 0x7F7F7F7F7F7F7F7F;  // the other seven bits

inline std::uint64_t loadWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void storeWord(std::uint8_t* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

// The bytes of a word that are 0 or above 127 have their top bit set in the
// mask; a zero byte may also mark the byte above it, which is harmless since
// marked bytes merely take the table's way.
constexpr std::uint64_t specialBytesOf(std::uint64_t word) {
  return ((word - kEveryByteOne) | word) & kEveryByteHigh;
}

// The bytes of a word equal to `value` marked by their top bit, exactly: the
// first mark is always the first such byte.
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, std::uint8_t value) {
  const std::uint64_t x = word ^ (kEveryByteOne * value);  // zero where the byte was
  return ~(((x & kEveryByteLow7) + kEveryByteLow7) | x | kEveryByteLow7);
}

// The word without its first `count` bytes in memory order, the others moved
// up to take their place (as stored, the word then begins with byte `count`).
constexpr std::uint64_t dropFirstBytes(std::uint64_t word, std::size_t count) {
  if (count >= 8) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    return word >> (8 * count);
  } else {
    return word << (8 * count);
  }
}

// Gives the index in memory order of the first marked byte and clears its mark.
inline std::size_t takeMarkedByte(std::uint64_t& mask) {
  if constexpr (std::endian::native == std::endian::little) {
    const int bit = std::countr_zero(mask);
    mask &= mask - 1;
    return static_cast<std::size_t>(bit) >> 3;
  } else {
    const int bit = std::countl_zero(mask);
    mask &= ~(std::uint64_t{1} << (63 - bit));
    return static_cast<std::size_t>(bit) >> 3;
  }
}

}  // namespace tranko
