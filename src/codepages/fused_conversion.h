// The byte-page conversion kernel: one fused-table lookup per byte, with runs
// of plain ASCII copied many bytes at a time when the table leaves them alone.
#pragma once

#include <cstdint>
#include <span>

#include "codepages/fused_table.h"
#include "codepages/kernel_variant.h"

namespace tranko {

// Converts every key byte into the output byte at the same index (`out` has
// room for as many bytes as there are keys) and gives what it counted. Every
// variant gives the same bytes and counts.
CharacterCounts translateBytes(const FusedTable& table, std::span<const std::uint8_t> keys,
                               std::uint8_t* out, KernelVariant variant);

}  // namespace tranko
