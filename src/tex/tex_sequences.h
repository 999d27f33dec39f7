// The TeX text of every internal code: a letter's TeX sequence from the letter
// table, every other code the single byte of its own value.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codepages/letters.h"
#include "codepages/sequences.h"

namespace tranko {

// No sequence is longer; the output buffer flushes early enough for it.
inline constexpr std::size_t kLongestTeXSequence = 12;

constexpr std::array<Sequence, 256> buildTeXSequenceTable() {
  std::array<Sequence, 256> table{};
  for (unsigned code = 0; code < 256; ++code) {
    const char single[] = {static_cast<char>(code)};
    table[code] = isLetterCode(code) ? sequenceOf(letterOf(static_cast<std::uint8_t>(code)).tex)
                                     : sequenceOf({single, 1});
    if (table[code].length > kLongestTeXSequence) throw "TeX sequence too long";
  }
  return table;
}

inline constexpr std::array<Sequence, 256> kTeXSequences = buildTeXSequenceTable();

}  // namespace tranko
