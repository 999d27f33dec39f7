// The tables of the conversions to and from UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "codepages/case_passes.h"
#include "codepages/code_tables.h"
#include "codepages/fused_table.h"
#include "codepages/sequences.h"

namespace tranko {

// UTF-8 output from a byte page or from TeX input: for each key byte (the raw
// byte of a byte page, the work byte of the TeX decoder) its character after
// the passes, by the input page's chart. A byte whose chart has no character
// is written as U+FFFD and counted as unconvertible; so is every work byte
// from 172 up, which only a raw byte of TeX text becomes.
SequenceTable buildUtf8OutputTable(const PageTables& pages, const Passes& passes);

// Byte page output of one byte per key, as the fused table gives it.
SequenceTable buildByteOutputTable(const FusedTable& fused);

// A byte page's chart turned round: the byte of each character it has.
class ReverseChart {
 public:
  ReverseChart() = default;
  explicit ReverseChart(std::uint8_t page);

  // The byte that stands for the character, or 0 when the page has none.
  std::uint8_t byteOf(char32_t character) const;

 private:
  struct Entry {
    char32_t character;
    std::uint8_t byte;
  };
  std::array<Entry, 128> entries_{};  // sorted by character
  std::size_t count_ = 0;
};

}  // namespace tranko
