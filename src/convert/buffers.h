// The sizes of the run's three buffers, from the block size and the longest
// TeX sequence.
#pragma once

#include <cstddef>

#include "codepages/lacking.h"
#include "tex/latex_writer.h"
#include "tex/tex_sequences.h"

namespace tranko {

// A block, the unit of every read and every write, holds at most this many bytes.
inline constexpr std::size_t kBlockSize = 60000;

// Output of more than a byte per character (TeX, UTF-8) is written as soon as
// more than this many bytes wait, so that the TeX sequence (the longest
// output of one character) that crossed it still leaves the write within a
// block.
inline constexpr std::size_t kFlushThreshold = kBlockSize - kLongestTeXSequence;

// LaTeX output is written as soon as more than this many bytes wait, so that
// its longest command still leaves the write within a block.
inline constexpr std::size_t kLatexFlushThreshold = kBlockSize - kLongestLatexOutput;

// A block with room for one more sequence after it and a byte to spare.
inline constexpr std::size_t kBufferSize = kBlockSize + kLongestTeXSequence + 1;

// A replacement of a character the page lacks is no longer than a TeX sequence.
static_assert(kLongestReplacement <= kLongestTeXSequence);

// Output whose line ends are still to be changed holds what a block makes.
inline constexpr std::size_t kLineEndBufferSize = kBufferSize;

// Where the page leaves the writes free (UTF-8, LaTeX), output is gathered
// and written once at least a block waits: one write a block, not the two
// that a block whose output grows past the threshold would make.
inline constexpr std::size_t kGatheredWrite = kBlockSize;
// Less than a block gathered, with room for the next piece of output.
inline constexpr std::size_t kGatheredBufferSize = kGatheredWrite - 1 + kBufferSize;

// The TeX writer copies a whole 16-byte entry after the threshold.
static_assert(kFlushThreshold + sizeof(Sequence) <= kBufferSize);

}  // namespace tranko
