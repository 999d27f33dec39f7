// Output that is longer than a byte per character: a sequence of bytes for
// each key byte, written by one kernel for TeX output and for UTF-8 output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codepages/fused_table.h"
#include "codepages/kernel_variant.h"

namespace tranko {

// An entry is one 16-byte unit that the writer copies whole and then advances
// by its length, which is why an output buffer has room beyond its flush point.
struct alignas(16) Sequence {
  std::array<char, 15> text{};
  std::uint8_t length = 0;

  constexpr std::string_view view() const { return {text.data(), length}; }
};
static_assert(sizeof(Sequence) == 16);

constexpr Sequence sequenceOf(std::string_view text) {
  if (text.size() > sizeof(Sequence::text)) throw "sequence too long";
  Sequence sequence;
  for (std::size_t i = 0; i < text.size(); ++i) sequence.text[i] = text[i];
  sequence.length = static_cast<std::uint8_t>(text.size());
  return sequence;
}

// What each key byte is written as, and what it counts.
struct SequenceTable {
  std::array<Sequence, 256> sequences{};
  std::array<std::uint64_t, 256> counts{};
  AsciiMapping ascii = AsciiMapping::Other;
};

// Finds the mapping of the ASCII bytes 1 to 127 that the table's sequences
// follow, so that the writer can copy words of them whole.
AsciiMapping asciiMappingOf(const SequenceTable& table);

// How far one call of the writer got.
struct SequencesWritten {
  std::size_t consumed = 0;  // key bytes taken
  std::size_t produced = 0;  // bytes put into the output
  CharacterCounts counts;
};

// Writes the sequence of each key into `out`, from its start, and stops at
// the end of the keys or right after the sequence that puts more than
// `flushAt` bytes into `out`; the caller writes those out and calls again
// with the keys that are left. `out` has room for flushAt + 16 bytes. Every
// variant stops at the same key and gives the same bytes and counts.
SequencesWritten writeSequences(const SequenceTable& table, std::span<const std::uint8_t> keys,
                                std::span<std::uint8_t> out, std::size_t flushAt,
                                KernelVariant variant);

}  // namespace tranko
