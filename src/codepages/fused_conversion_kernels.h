// The variants of the byte-page kernel, for fused_conversion.cpp to choose
// from. Each converts at most kMostBytesPerCount bytes and gives the packed counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codepages/fused_table.h"

namespace tranko::fused {

std::uint64_t translatePortable(const FusedTable& table, const std::uint8_t* keys,
                                std::uint8_t* out, std::size_t count);

#if defined(__x86_64__)
// These two take a table whose ASCII mapping is not Other and which writes
// NUL as NUL, as every table of a byte-page output does.
std::uint64_t translateSse2(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                            std::size_t count);
std::uint64_t translateAvx2(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                            std::size_t count);
#endif

}  // namespace tranko::fused
