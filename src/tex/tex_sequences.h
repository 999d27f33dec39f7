// The TeX text of every internal code: a letter's TeX sequence from the letter
// table, every other code the single byte of its own value.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codepages/letters.h"

namespace tranko {

// No sequence is longer; the output buffer flushes early enough for it.
inline constexpr std::size_t kLongestTeXSequence = 12;

// An entry is one 16-byte unit that the encoders copy whole and then advance
// by its length, which is why the buffers have room beyond a block.
struct alignas(16) TeXSequence {
  std::array<char, 15> text{};
  std::uint8_t length = 0;

  constexpr std::string_view view() const { return {text.data(), length}; }
};
static_assert(sizeof(TeXSequence) == 16);

constexpr std::array<TeXSequence, 256> buildTeXSequenceTable() {
  std::array<TeXSequence, 256> table{};
  for (unsigned code = 0; code < 256; ++code) {
    TeXSequence& entry = table[code];
    if (!isLetterCode(code)) {
      entry.length = 1;
      entry.text[0] = static_cast<char>(code);
      continue;
    }
    const std::string_view tex = letterOf(static_cast<std::uint8_t>(code)).tex;
    if (tex.size() > kLongestTeXSequence) throw "TeX sequence too long";
    entry.length = static_cast<std::uint8_t>(tex.size());
    for (std::size_t i = 0; i < tex.size(); ++i) entry.text[i] = tex[i];
  }
  return table;
}

inline constexpr std::array<TeXSequence, 256> kTeXSequences = buildTeXSequenceTable();

}  // namespace tranko
