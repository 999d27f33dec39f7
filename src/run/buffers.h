// The sizes of the run's three buffers, from the block size and the longest
// TeX sequence.
#pragma once

#include <cstddef>

#include "tex/tex_sequences.h"

namespace tranko {

// A block, the unit of every read and every write, holds at most this many bytes.
inline constexpr std::size_t kBlockSize = 60000;

// TeX output is written as soon as more than this many bytes wait, so that
// the sequence that crossed it still leaves the write within a block.
inline constexpr std::size_t kTeXFlushThreshold = kBlockSize - kLongestTeXSequence;

// A block with room for one more sequence after it and a byte to spare.
inline constexpr std::size_t kBufferSize = kBlockSize + kLongestTeXSequence + 1;

// The TeX writer copies a whole 16-byte entry after the threshold.
static_assert(kTeXFlushThreshold + sizeof(Sequence) <= kBufferSize);

}  // namespace tranko
