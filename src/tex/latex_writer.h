// LaTeX output: UTF-8 text written with LaTeX's commands for the characters
// beyond ASCII, as a document with T1 fonts (and TS1 for the symbols) reads
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/fused_table.h"
#include "codepages/lacking.h"

namespace tranko {

// The most one character is written as: the longest command, or the longest
// replacement of a character that has none.
inline constexpr std::size_t kLongestLatexOutput = 32;

// How far one call of the writer got.
struct LatexWritten {
  std::size_t consumed = 0;  // bytes of UTF-8 taken
  std::size_t produced = 0;  // bytes put into the output
  CharacterCounts counts;
};

// Writes the UTF-8 text into `out`, from its start: ASCII as it is, each
// other character as its command; one without a command is counted as
// unconvertible and passed through, or written as the rule says. Bytes that
// are no UTF-8 go through as they are, uncounted: the reader of the text has
// counted them. Stops at the end of the text or right after the character
// that puts more than `flushAt` bytes into `out`, which has room for flushAt
// + kLongestLatexOutput bytes. The text holds whole characters only.
LatexWritten writeLatex(std::span<const std::uint8_t> text, const LackingRule& rule,
                        std::span<std::uint8_t> out, std::size_t flushAt);

}  // namespace tranko
