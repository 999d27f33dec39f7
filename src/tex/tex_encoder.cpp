#include "tex/tex_encoder.h"

#include <cstring>

#include "run/output.h"
#include "tex/tex_sequences.h"

namespace tranko {

static_assert(kTeXFlushThreshold + kLongestTeXSequence <= kBlockSize);

bool encodeTeXBlock(RunState& state, const RunSettings& settings) {
  const std::uint8_t* work = state.work.get();
  const std::uint8_t* raw = state.input.get() + state.blockStart;
  const bool rawFallback = settings.inputPage != kTeXPage;
  std::uint8_t* out = state.output.get();
  std::size_t n = 0;
  std::uint64_t unconvertible = 0;
  bool written = true;
  for (std::size_t i = 0; i < state.workCount; ++i) {
    std::uint8_t b = work[i];
    if (b == 0 && rawFallback) {
      b = raw[i];
      unconvertible += b > 127;
    }
    const TeXSequence& sequence = kTeXSequences[b];
    std::memcpy(out + n, sequence.text.data(), kLongestTeXSequence);
    n += sequence.length;
    if (n > kTeXFlushThreshold) {
      if (!(written = writeOutput(state, n))) break;
      n = 0;
    }
  }
  state.unconvertibleCount += unconvertible;
  state.workCount = 0;
  return written && (n == 0 || writeOutput(state, n));
}

}  // namespace tranko
