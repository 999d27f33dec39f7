#include "codepages/line_ends.h"

#include <cstring>
#include <string_view>

#include "codepages/word_bytes.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace tranko {
namespace {

constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

// The index of the first CR or LF from `from` on, or the text's size. Text
// runs a word at a time: lines are long and their ends few.
std::size_t nextLineByte(const std::uint8_t* text, std::size_t from, std::size_t size) {
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t word = loadWord(text + i);
    std::uint64_t marked = bytesEqualTo(word, kCr) | bytesEqualTo(word, kLf);
    if (marked != 0) return i + takeMarkedByte(marked);
  }
  while (i < size && text[i] != kCr && text[i] != kLf) ++i;
  return i;
}

std::string_view textOf(LineEnd target) {
  switch (target) {
    case LineEnd::Lf:
      return "\n";
    case LineEnd::Cr:
      return "\r";
    case LineEnd::CrLf:
    case LineEnd::Kept:
      break;
  }
  return "\r\n";
}

// Walks the line ends of a piece: calls `lineEnd(at, length, same)` for each,
// with the bytes it takes and whether they already are the target's, until
// it gives false. A CR at the piece's end is a whole line end (with CR LF its
// LF is written with it); an LF that begins the piece after such a CR was
// written with the CR and is one of `length` 1 whose line end is empty,
// which the call is told by `same` false and `at` 0 with the state's CR.
template <typename LineEndCall>
void walkLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state,
                  LineEndCall lineEnd) {
  const std::uint8_t* in = text.data();
  const std::size_t size = text.size();
  std::size_t p = 0;
  if (state.afterCarriageReturn && size > 0 && in[0] == kLf) {
    if (!lineEnd(0, 1, false)) return;
    p = 1;
  }
  for (p = nextLineByte(in, p, size); p < size; p = nextLineByte(in, p, size)) {
    std::size_t length = 1;
    bool same;
    if (in[p] == kLf) {
      same = target == LineEnd::Lf;
    } else if (p + 1 < size && in[p + 1] == kLf) {
      length = 2;
      same = target == LineEnd::CrLf;
    } else {
      same = target == LineEnd::Cr;
    }
    if (!lineEnd(p, length, same)) return;
    p += length;
  }
}

bool keepsPortable(std::span<const std::uint8_t> text, LineEnd target, LineEndState state) {
  bool kept = true;
  walkLineEnds(text, target, state, [&](std::size_t, std::size_t, bool same) {
    kept = same;
    return kept;
  });
  return kept;
}

#if defined(__x86_64__)
// Sixteen bytes at a time, by the masks of their CRs and LFs: text that keeps
// LF has no CR, text that keeps CR has no LF, and text that keeps CR LF has
// an LF right after each CR and nowhere else. A CR before the piece makes an
// LF at its start one that goes, so it counts as no CR.
bool keepsSse2(std::span<const std::uint8_t> text, LineEnd target) {
  const std::uint8_t* in = text.data();
  const std::size_t size = text.size();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  unsigned carry = 0;  // a CR at the end of the sixteen bytes before
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    const bool kept = target == LineEnd::Lf   ? crs == 0
                      : target == LineEnd::Cr ? lfs == 0
                                              : lfs == (((crs << 1) | carry) & 0xFFFF);
    if (!kept) return false;
    carry = crs >> 15;
  }
  for (; i < size; ++i) {
    const bool isCr = in[i] == '\r';
    const bool isLf = in[i] == '\n';
    const bool kept = target == LineEnd::Lf   ? !isCr
                      : target == LineEnd::Cr ? !isLf
                                              : isLf == (carry != 0);
    if (!kept) return false;
    carry = isCr;
  }
  // A CR at the end is written whole: with CR LF it gains its LF.
  return target != LineEnd::CrLf || carry == 0;
}
#endif

}  // namespace

bool keepsLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state,
                   KernelVariant variant) {
  if (target == LineEnd::Kept) return true;
#if defined(__x86_64__)
  if (variant != KernelVariant::Portable) {
    // The LF of a CR before the piece goes: a change, whatever the target.
    if (state.afterCarriageReturn && !text.empty() && text[0] == '\n') return false;
    return keepsSse2(text, target);
  }
#else
  (void)variant;
#endif
  return keepsPortable(text, target, state);
}

std::size_t convertLineEnds(std::span<const std::uint8_t> text, std::uint8_t* out, LineEnd target,
                            LineEndState& state) {
  const std::string_view end = textOf(target);
  const bool joined = state.afterCarriageReturn;
  std::size_t written = 0;
  std::size_t copied = 0;  // the text before this index is written
  walkLineEnds(text, target, state, [&](std::size_t at, std::size_t length, bool) {
    std::memcpy(out + written, text.data() + copied, at - copied);
    written += at - copied;
    // The LF of a CR written with the piece before writes nothing.
    if (!(joined && at == 0 && text[0] == kLf)) {
      std::memcpy(out + written, end.data(), end.size());
      written += end.size();
    }
    copied = at + length;
    return true;
  });
  std::memcpy(out + written, text.data() + copied, text.size() - copied);
  written += text.size() - copied;
  state = stateAfter(text, state);
  return written;
}

}  // namespace tranko
