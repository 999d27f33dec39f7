// Decode and encode tables of the byte pages, derived from the letter table.
#pragma once

#include <array>
#include <cstdint>

#include "codepages/byte_charts.h"
#include "codepages/letters.h"

namespace tranko {

using ByteTable = std::array<std::uint8_t, 256>;

// The byte at which a byte page places the letter with the given index: as
// the letter table says for pages 1 to 6, as the chart says for the others.
constexpr std::uint8_t pageLetterByte(std::size_t index, std::uint8_t page) {
  if (page <= kLastNumberedPage) return letterByte(index, page);
  const ByteChart& chart = chartOf(page);
  for (std::size_t i = 0; i < chart.size(); ++i) {
    if (chart[i] == kLetters[index].unicode) return static_cast<std::uint8_t>(kChartFirstByte + i);
  }
  throw "a page without the letter";  // no such page: every chart holds every letter
}

// Page byte to internal code: ASCII and NUL map to themselves, a byte above
// 127 to the letter the page places there, or to 0 where it places none.
constexpr ByteTable buildDecodeTable(std::uint8_t page) {
  ByteTable table{};
  for (unsigned b = 0; b < 128; ++b) table[b] = static_cast<std::uint8_t>(b);
  for (std::size_t i = 0; i < kLetterCount; ++i) table[pageLetterByte(i, page)] = letterCode(i);
  return table;
}

// Internal code to page byte: ASCII and NUL map to themselves, a letter to its
// byte in the page, and the codes 172 to 255 to 0 (no letter).
constexpr ByteTable buildEncodeTable(std::uint8_t page) {
  ByteTable table{};
  for (unsigned b = 0; b < 128; ++b) table[b] = static_cast<std::uint8_t>(b);
  for (std::size_t i = 0; i < kLetterCount; ++i) table[letterCode(i)] = pageLetterByte(i, page);
  return table;
}

// 1 at every byte that is one of the 44 letter codes of the page, else 0.
constexpr ByteTable buildLetterByteTable(std::uint8_t page) {
  ByteTable table{};
  for (std::size_t i = 0; i < kLetterCount; ++i) table[pageLetterByte(i, page)] = 1;
  return table;
}

// The tables of the two pages of a conversion; those of a TeX side stay empty.
struct PageTables {
  std::uint8_t inputPage = 0;
  std::uint8_t outputPage = 0;
  ByteTable decode{};         // input page to internal code
  ByteTable encode{};         // internal code to output page
  ByteTable outputLetters{};  // 1 at the letter bytes of the output page
};

constexpr PageTables buildPageTables(std::uint8_t inputPage, std::uint8_t outputPage) {
  PageTables tables;
  tables.inputPage = inputPage;
  tables.outputPage = outputPage;
  if (isBytePage(inputPage)) tables.decode = buildDecodeTable(inputPage);
  if (isBytePage(outputPage)) {
    tables.encode = buildEncodeTable(outputPage);
    tables.outputLetters = buildLetterByteTable(outputPage);
  }
  return tables;
}

}  // namespace tranko
