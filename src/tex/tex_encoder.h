// Output page 0: characters written as ASCII with TeX sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/fused_table.h"

namespace tranko {

// How far one call of the writer got.
struct TeXWritten {
  std::size_t consumed = 0;  // key bytes taken
  std::size_t produced = 0;  // bytes put into the output
  std::uint64_t unconvertible = 0;
};

// Writes the TeX sequence of the fused table's code for each key into `out`,
// from its start, and stops at the end of the keys or right after the
// sequence that puts more than `flushAt` bytes into `out`; the caller writes
// those out and calls again with the keys that are left. Sequences are
// copied as whole 16-byte entries, so `out` has room for flushAt + 16 bytes.
TeXWritten writeTeXSequences(const FusedTable& table, std::span<const std::uint8_t> keys,
                             std::span<std::uint8_t> out, std::size_t flushAt);

}  // namespace tranko
