// The conversion kernels of a run: one fused-table lookup per byte, with runs
// of plain ASCII copied eight bytes at a time when the table leaves them alone.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codepages/fused_table.h"

namespace tranko {

// The bytes of a word that are 0 or above 127 have their top bit set in the
// mask; a zero byte may also mark the byte above it, which is harmless since
// marked bytes merely take the table's way.
inline std::uint64_t specialBytesOf(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  return ((word - kOnes) | word) & kHighs;
}

inline std::uint64_t loadWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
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

// Converts `count` key bytes into output bytes; gives the packed counts.
std::uint64_t translateBytes(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                             std::size_t count);

}  // namespace tranko
