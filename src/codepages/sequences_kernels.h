// The variants of the sequence writer, for sequences.cpp to choose from;
// each is writeSequences for one variant, on an `out` known to be large enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/sequences.h"

namespace tranko::sequences {

SequencesWritten writePortable(const SequenceTable& table, std::span<const std::uint8_t> keys,
                               std::uint8_t* out, std::size_t flushAt);

#if defined(__x86_64__)
SequencesWritten writeSse2(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt);
#endif

}  // namespace tranko::sequences
