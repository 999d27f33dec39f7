// Output page 0: the work buffer written as ASCII with TeX sequences.
#pragma once

#include "cli/run_settings.h"
#include "run/run_state.h"

namespace tranko {

// The output buffer is written as soon as more than this many bytes wait in
// it; one more sequence still fits in a block.
inline constexpr std::size_t kTeXFlushThreshold = 59988;

// Writes every work byte as its TeX sequence. With a byte input page, a byte
// that had no letter there is looked up raw and, above 127, counted as
// unconvertible.
bool encodeTeXBlock(RunState& state, const RunSettings& settings);

struct FusedTable;

// The run's kernel for TeX output: writes the TeX sequence of the fused
// table's code for each key byte, with the same flush rule, and adds the
// counts to the run state.
bool writeTeXSequences(RunState& state, const FusedTable& table, const std::uint8_t* keys,
                       std::size_t count);

}  // namespace tranko
