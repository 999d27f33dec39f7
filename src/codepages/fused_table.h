// The whole conversion of one character, from the byte the decoder sees to
// what the encoder writes, folded into one lookup.
//
// For a byte input page the key is the raw input byte; for TeX input it is
// the work byte the TeX decoder produced. Decoding, the case and alphabet
// passes, encoding and the pass-through of characters outside the alphabet
// all depend on that one byte, so a block needs a single table lookup per
// byte instead of four passes over it.
#pragma once

#include <array>
#include <cstdint>

#include "codepages/case_passes.h"
#include "codepages/code_tables.h"
#include "codepages/word_bytes.h"

namespace tranko {

// What a conversion could not carry over faithfully.
struct CharacterCounts {
  std::uint64_t nonAlphabet = 0;    // characters passed through unchanged (warnings)
  std::uint64_t collisions = 0;     // passed-through bytes that read as letters (errors)
  std::uint64_t unconvertible = 0;  // bytes above 127 with no TeX form (errors)
  // Characters the output page lacks, written as something else (warnings):
  std::uint64_t transliterated = 0;  // as the nearest the page has (-t)
  std::uint64_t filled = 0;          // as the fill text (--fill)

  CharacterCounts& operator+=(const CharacterCounts& more) {
    nonAlphabet += more.nonAlphabet;
    collisions += more.collisions;
    unconvertible += more.unconvertible;
    transliterated += more.transliterated;
    filled += more.filled;
    return *this;
  }
  bool operator==(const CharacterCounts&) const = default;
};

// The counters of a character, packed into one word so that a span is
// counted with one addition per byte. Each field has 16 bits, so a kernel
// unpacks its counts at least every 2^16 - 1 bytes (a block is fewer).
//
// Four fields hold five counters: a character written as the fill text adds
// to the third and the fourth field, one written as the nearest form to the
// fourth alone. A table replaces every character the page lacks or none, so
// the third field holds unconvertible characters exactly when the fourth is 0.
inline constexpr int kCountFieldBits = 16;
inline constexpr std::size_t kMostBytesPerCount = (std::size_t{1} << kCountFieldBits) - 1;
inline constexpr std::uint64_t kCountNonAlphabet = 1;
inline constexpr std::uint64_t kCountCollision = std::uint64_t{1} << kCountFieldBits;
inline constexpr std::uint64_t kCountUnconvertible = std::uint64_t{1} << (2 * kCountFieldBits);
inline constexpr std::uint64_t kCountTransliterated = std::uint64_t{1} << (3 * kCountFieldBits);
inline constexpr std::uint64_t kCountFilled = kCountUnconvertible + kCountTransliterated;

constexpr CharacterCounts unpackCounts(std::uint64_t packed) {
  constexpr std::uint64_t field = (std::uint64_t{1} << kCountFieldBits) - 1;
  CharacterCounts counts;
  counts.nonAlphabet = packed & field;
  counts.collisions = (packed >> kCountFieldBits) & field;
  const std::uint64_t third = (packed >> (2 * kCountFieldBits)) & field;
  const std::uint64_t fourth = packed >> (3 * kCountFieldBits);
  if (fourth == 0) {
    counts.unconvertible = third;
  } else {
    counts.filled = third;
    counts.transliterated = fourth - third;
  }
  return counts;
}

// What the table does to the bytes 1 to 127 when it counts none of them: it
// leaves them alone, or it changes the case of the ASCII letters and nothing
// else. Words of such bytes are then converted whole, without lookups.
enum class AsciiMapping : std::uint8_t { Unchanged, Upper, Lower, Other };

// The ASCII bytes of a word (every byte below 128) with the mapping applied.
constexpr std::uint64_t mapAsciiWord(std::uint64_t word, AsciiMapping mapping) {
  if (mapping != AsciiMapping::Upper && mapping != AsciiMapping::Lower) return word;
  const std::uint64_t first = mapping == AsciiMapping::Upper ? 'a' : 'A';
  const std::uint64_t last = first + 25;
  // No byte carries into the next: each is below 128 and so is what is added.
  const std::uint64_t atLeastFirst = word + kEveryByteOne * (0x80 - first);
  const std::uint64_t aboveLast = word + kEveryByteOne * (0x80 - last - 1);
  const std::uint64_t letters = atLeastFirst & ~aboveLast & kEveryByteHigh;
  return word ^ (letters >> 2);  // flips 0x20, the case bit
}

// Calls `kernel.template operator()<mapping>()`, so that a kernel is compiled
// once for each mapping and takes it as a constant.
template <typename Kernel>
decltype(auto) withAsciiMapping(AsciiMapping mapping, Kernel&& kernel) {
  switch (mapping) {
    case AsciiMapping::Unchanged:
      return kernel.template operator()<AsciiMapping::Unchanged>();
    case AsciiMapping::Upper:
      return kernel.template operator()<AsciiMapping::Upper>();
    case AsciiMapping::Lower:
      return kernel.template operator()<AsciiMapping::Lower>();
    case AsciiMapping::Other:
      break;
  }
  return kernel.template operator()<AsciiMapping::Other>();
}

// The mapping that the bytes 1 to 127 follow when `writtenAs(key)` gives the
// one byte each is written as, uncounted, or -1 when it is not written so.
template <typename WrittenAs>
constexpr AsciiMapping findAsciiMapping(WrittenAs writtenAs) {
  for (AsciiMapping mapping : {AsciiMapping::Unchanged, AsciiMapping::Upper, AsciiMapping::Lower}) {
    bool matches = true;
    for (unsigned key = 1; key < 128 && matches; ++key) {
      matches = writtenAs(key) == static_cast<int>(mapAsciiWord(key, mapping));
    }
    if (matches) return mapping;
  }
  return AsciiMapping::Other;
}

struct FusedTable {
  // Byte output: the output byte. TeX output: the code whose TeX sequence is written.
  ByteTable output{};
  std::array<std::uint64_t, 256> counts{};
  AsciiMapping ascii = AsciiMapping::Other;
};

// Built from the tables of the two pages and the passes.
FusedTable buildFusedTable(const PageTables& pages, const Passes& passes);

}  // namespace tranko
