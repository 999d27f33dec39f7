// The variants of the sequence writer, for sequences.cpp to choose from;
// each is writeSequences for one variant, on an `out` known to be large enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "codepages/sequences.h"

namespace tranko::sequences {

// Writes the key's entry at `out + waiting`: the whole entry is copied, and
// its length says how much of it counts.
inline void writeEntry(const SequenceTable& table, std::uint8_t key, std::uint8_t* out,
                       std::size_t& waiting, std::uint64_t& counts) {
  const Sequence& sequence = table.sequences[key];
  std::memcpy(out + waiting, &sequence, sizeof sequence);
  waiting += sequence.length;
  counts += table.counts[key];
}

SequencesWritten writePortable(const SequenceTable& table, std::span<const std::uint8_t> keys,
                               std::uint8_t* out, std::size_t flushAt);

#if defined(__x86_64__)
SequencesWritten writeSse2(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt);
// Only on a processor with AVX2.
SequencesWritten writeAvx2(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt);
#endif

}  // namespace tranko::sequences
