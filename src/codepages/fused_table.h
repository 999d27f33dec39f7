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

struct FusedTable {
  // Byte output: the output byte. TeX output: the code whose TeX sequence is written.
  ByteTable output{};
  std::array<std::uint64_t, 256> counts{};
  // Every byte from 1 to 127 comes out as itself and is not counted (no pass
  // changes ASCII letters), so runs of such bytes can be copied as they are.
  bool asciiUnchanged = false;
};

// Built from the run's decode and encode tables and the options.
FusedTable buildFusedTable(const RunSettings& settings, const ByteTable& decode,
                           const ByteTable& encode, const ByteTable& outputLetters);

}  // namespace tranko
