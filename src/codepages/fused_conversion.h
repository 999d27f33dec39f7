// The byte-page conversion kernel: one fused-table lookup per byte, with runs
// of plain ASCII copied eight bytes at a time when the table leaves them alone.
#pragma once

#include <cstdint>
#include <span>

#include "codepages/fused_table.h"

namespace tranko {

// Converts every key byte into the output byte at the same index (`out` has
// room for as many bytes as there are keys) and gives what it counted.
CharacterCounts translateBytes(const FusedTable& table, std::span<const std::uint8_t> keys,
                               std::uint8_t* out);

}  // namespace tranko
