// copyPlainRun (token_readers.h) sixteen bytes at a time, for the SSE2 and
// AVX2 variants of the TeX decoder; it stops where copyPlainRun stops.
#pragma once

#if defined(__x86_64__)

#include "codepages/vector_bytes.h"
#include "tex/token_readers.h"

namespace tranko {

inline bool copyPlainRun16(TeXCursor& c) {
  if (c.moreInput && c.position + kCarryOverMargin > c.fill) return false;
  const __m128i backslash = _mm_set1_epi8('\\');
  const unsigned highMask = c.rawHigh != 0 ? 0xFFFF : 0;
  while (c.position + 16 <= c.fill) {
    const __m128i v = vector::load16(c.input + c.position);
    vector::store16(c.work + c.workCount, v);
    const unsigned marked = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash))) |
                            (static_cast<unsigned>(_mm_movemask_epi8(v)) & highMask);
    if (marked != 0) {
      if (takePlainBefore(c, static_cast<std::size_t>(__builtin_ctz(marked)))) return true;
      continue;
    }
    c.position += 16;
    c.workCount += 16;
  }
  return copyPlainText(c);
}

}  // namespace tranko

#endif
