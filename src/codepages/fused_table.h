// The whole conversion of one character, from the byte the decoder sees to
// what the encoder writes, folded into one lookup.
//
// For a byte input page the key is the raw input byte; for TeX input it is
// the work byte the TeX decoder produced. Decoding, the case and alphabet
// passes, encoding and the pass-through of characters outside the alphabet
// all depend on that one byte, so the run needs a single table lookup per
// byte instead of four passes over the block.
#pragma once

#include <array>
#include <cstdint>

#include "cli/run_settings.h"
#include "codepages/code_tables.h"

namespace tranko {

// The three counters of a character, packed into one word so that a block is
// counted with one addition per byte. A block has at most 60000 bytes, which
// fits each 21-bit field.
inline constexpr int kCountFieldBits = 21;
inline constexpr std::uint64_t kCountNonAlphabet = 1;
inline constexpr std::uint64_t kCountCollision = std::uint64_t{1} << kCountFieldBits;
inline constexpr std::uint64_t kCountUnconvertible = std::uint64_t{1} << (2 * kCountFieldBits);

struct PackedCounts {
  std::uint64_t nonAlphabet;
  std::uint64_t collisions;
  std::uint64_t unconvertible;
};

constexpr PackedCounts unpackCounts(std::uint64_t packed) {
  constexpr std::uint64_t field = (std::uint64_t{1} << kCountFieldBits) - 1;
  return {packed & field, (packed >> kCountFieldBits) & field, packed >> (2 * kCountFieldBits)};
}

// What the table does to the bytes 1 to 127 when it counts none of them: it
// leaves them alone, or it changes the case of the ASCII letters and nothing
// else. Words of such bytes are then converted whole, without lookups.
enum class AsciiMapping : std::uint8_t { Unchanged, Upper, Lower, Other };

// The ASCII bytes of a word (every byte below 128) with the mapping applied.
constexpr std::uint64_t mapAsciiWord(std::uint64_t word, AsciiMapping mapping) {
  if (mapping != AsciiMapping::Upper && mapping != AsciiMapping::Lower) return word;
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const std::uint64_t first = mapping == AsciiMapping::Upper ? 'a' : 'A';
  const std::uint64_t last = first + 25;
  // No byte carries into the next: each is below 128 and so is what is added.
  const std::uint64_t atLeastFirst = word + kOnes * (0x80 - first);
  const std::uint64_t aboveLast = word + kOnes * (0x80 - last - 1);
  const std::uint64_t letters = atLeastFirst & ~aboveLast & kHighs;
  return word ^ (letters >> 2);  // flips 0x20, the case bit
}

struct FusedTable {
  // Byte output: the output byte. TeX output: the code whose TeX sequence is written.
  ByteTable output{};
  std::array<std::uint64_t, 256> counts{};
  AsciiMapping ascii = AsciiMapping::Other;
};

// Built from the run's decode and encode tables and the options.
FusedTable buildFusedTable(const RunSettings& settings, const ByteTable& decode,
                           const ByteTable& encode, const ByteTable& outputLetters);

}  // namespace tranko
