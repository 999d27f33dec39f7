// The chart of a byte page: the Unicode character of each byte above 127, and
// the checks every chart must pass.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "codepages/letters.h"

namespace tranko {

// Index = byte - 128; 0 = the byte has no character. Bytes 0 to 127 are ASCII
// in every page and have no entry.
using ByteChart = std::array<char32_t, 128>;

inline constexpr unsigned kChartFirstByte = 128;

// No character stands at two bytes, so a chart can be inverted.
constexpr bool isOneToOne(const ByteChart& chart) {
  ByteChart sorted = chart;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] != 0 && sorted[i] == sorted[i - 1]) return false;
  }
  return true;
}

// No byte above 127 stands for an ASCII character: ASCII text reads the same
// in every page, and no other byte decodes into it.
constexpr bool keepsAsciiApart(const ByteChart& chart) {
  for (char32_t c : chart) {
    if (c != 0 && c < 0x80) return false;
  }
  return true;
}

// Every entry is a Unicode scalar value (no surrogate, nothing past U+10FFFF),
// and a C1 control (U+0080 to U+009F) only ever stands at its own byte.
constexpr bool holdsOnlyCharacters(const ByteChart& chart) {
  for (std::size_t i = 0; i < chart.size(); ++i) {
    const char32_t c = chart[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x80 && c <= 0x9F && c != kChartFirstByte + i) return false;
  }
  return true;
}

// Pages 1 to 6: the chart holds each letter of the letter table at the byte
// the table gives it in that page.
constexpr bool agreesWithLetters(const ByteChart& chart, std::uint8_t page) {
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    if (chart[letterByte(i, page) - kChartFirstByte] != kLetters[i].unicode) return false;
  }
  return true;
}

// Every one of the 44 letters stands at exactly one byte of the chart.
constexpr bool holdsEveryLetterOnce(const ByteChart& chart) {
  for (const Letter& letter : kLetters) {
    int count = 0;
    for (char32_t c : chart) count += c == letter.unicode ? 1 : 0;
    if (count != 1) return false;
  }
  return true;
}

}  // namespace tranko
