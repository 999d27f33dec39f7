#include "codepages/line_ends.h"

#include <cstring>
#include <string_view>

#include "codepages/word_bytes.h"

#if defined(__x86_64__)
#include "codepages/vector_bytes.h"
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

// Byte by byte: a CR or an LF is a line end, and an LF right after a CR
// belongs to the CR's. Stops where the next output would not fit.
void writePortable(std::span<const std::uint8_t> text, std::uint8_t* out, std::size_t capacity,
                   std::string_view end, LineEndState& state, LineEndsWritten& done) {
  std::size_t i = done.consumed;
  std::size_t o = done.produced;
  bool afterCr = state.afterCarriageReturn;
  for (; i < text.size(); ++i) {
    const std::uint8_t byte = text[i];
    if (byte == kLf && afterCr) {
      afterCr = false;  // written with its CR
      continue;
    }
    if (byte == kCr || byte == kLf) {
      if (o + end.size() > capacity) break;
      std::memcpy(out + o, end.data(), end.size());
      o += end.size();
    } else {
      if (o + 1 > capacity) break;
      out[o++] = byte;
    }
    afterCr = byte == kCr;
  }
  done = {i, o};
  state.afterCarriageReturn = afterCr;
}

// Whether every byte's line end is the target's already: no CR for LF, no
// LF for CR, and for CR LF an LF right after each CR and nowhere else.
bool keepsPortable(std::span<const std::uint8_t> text, LineEnd target, bool afterCr) {
  for (const std::uint8_t byte : text) {
    const bool same = target == LineEnd::Lf   ? byte != kCr
                      : target == LineEnd::Cr ? byte != kLf
                                              : (byte == kLf) == afterCr;
    if (!same) return false;
    afterCr = byte == kCr;
  }
  // A CR at the end is written whole: with CR LF it gains its LF.
  return target != LineEnd::CrLf || !afterCr;
}

#if defined(__x86_64__)
// The same sixty-four bytes at a time, by the masks of their CRs and LFs; a
// CR at the end of the bytes before carries into the next step.
template <typename Masks>
bool keepsVector(std::span<const std::uint8_t> text, LineEnd target, Masks masks) {
  const std::uint8_t* in = text.data();
  std::uint64_t carry = 0;
  std::size_t i = 0;
  for (; i + 64 <= text.size(); i += 64) {
    std::uint64_t crs;
    std::uint64_t lfs;
    masks(in + i, crs, lfs);
    const bool kept = target == LineEnd::Lf   ? crs == 0
                      : target == LineEnd::Cr ? lfs == 0
                                              : lfs == ((crs << 1) | carry);
    if (!kept) return false;
    carry = crs >> 63;
  }
  return keepsPortable(text.subspan(i), target, carry != 0);
}

inline void scanSse2(const std::uint8_t* in, std::uint64_t& crs, std::uint64_t& lfs) {
  crs = lfs = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = vector::load16(in + 16 * k);
    crs |= static_cast<std::uint64_t>(
               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))))
           << (16 * k);
    lfs |= static_cast<std::uint64_t>(
               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))))
           << (16 * k);
  }
}

__attribute__((flatten)) TRANKO_AVX2 bool keepsAvx2(std::span<const std::uint8_t> text,
                                                    LineEnd target) {
  return keepsVector(
      text, target, [](const std::uint8_t* in, std::uint64_t& crs, std::uint64_t& lfs) TRANKO_AVX2 {
        const __m256i low = vector::load32(in);
        const __m256i high = vector::load32(in + 32);
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i lf = _mm256_set1_epi8('\n');
        const auto mask = [](__m256i v) TRANKO_AVX2 {
          return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
        };
        crs = mask(_mm256_cmpeq_epi8(low, cr)) | mask(_mm256_cmpeq_epi8(high, cr)) << 32;
        lfs = mask(_mm256_cmpeq_epi8(low, lf)) | mask(_mm256_cmpeq_epi8(high, lf)) << 32;
      });
}

// Thirty-two bytes at a time, by the masks of their CRs and LFs. Bytes that
// keep their line ends are copied as they are; LF text into CR LF gains a CR
// before each LF; anything else goes byte by byte. A step reads up to 31
// bytes past its own and writes up to 32 past its output, so the loop leaves
// the last 64 bytes and the last 96 of room to the portable code.
template <typename Masks>
void writeVector(std::span<const std::uint8_t> text, std::uint8_t* out, std::size_t capacity,
                 LineEnd target, std::string_view end, LineEndState& state, LineEndsWritten& done,
                 Masks masks) {
  const std::uint8_t* in = text.data();
  std::size_t i = done.consumed;
  std::size_t o = done.produced;
  bool afterCr = state.afterCarriageReturn;
  while (i + 64 <= text.size() && o + 96 <= capacity) {
    std::uint32_t crs;
    std::uint32_t lfs;
    masks(in + i, out + o, crs, lfs);  // also copies the 32 bytes as they are
    const bool kept = !afterCr && (target == LineEnd::Lf   ? crs == 0
                                   : target == LineEnd::Cr ? lfs == 0
                                                           : lfs == crs << 1 && crs >> 31 == 0);
    if (kept) {
      afterCr = target == LineEnd::Cr && in[i + 31] == kCr;
      i += 32;
      o += 32;
    } else if (!afterCr && target == LineEnd::CrLf && crs == 0) {
      // Each LF takes a CR before it: the rest of the bytes move up one.
      std::size_t from = 0;
      std::size_t to = o;
      for (std::uint32_t left = lfs; left != 0; left &= left - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctz(left));
        to += at - from;
        out[to++] = kCr;
        masks(in + i + at, out + to, crs, lfs);  // the LF and what follows it
        from = at;
      }
      o = to + (32 - from);
      i += 32;
    } else {
      LineEndsWritten step{i, o};
      LineEndState stepState{afterCr};
      writePortable(text.first(i + 32), out, capacity, end, stepState, step);
      i = step.consumed;
      o = step.produced;
      afterCr = stepState.afterCarriageReturn;
    }
  }
  done = {i, o};
  state.afterCarriageReturn = afterCr;
}

void masksSse2(const std::uint8_t* in, std::uint8_t* out, std::uint32_t& crs, std::uint32_t& lfs) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  crs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, cr))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, cr))) << 16;
  lfs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lf))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lf))) << 16;
}

TRANKO_AVX2 void masksAvx2(const std::uint8_t* in, std::uint8_t* out, std::uint32_t& crs,
                           std::uint32_t& lfs) {
  const __m256i bytes = vector::load32(in);
  vector::store32(out, bytes);
  crs = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))));
  lfs = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
}

// Flattened, so that the masks of every step are taken inline.
__attribute__((flatten)) TRANKO_AVX2 void writeAvx2(std::span<const std::uint8_t> text,
                                                    std::uint8_t* out, std::size_t capacity,
                                                    LineEnd target, std::string_view end,
                                                    LineEndState& state, LineEndsWritten& done) {
  writeVector(text, out, capacity, target, end, state, done,
              [](const std::uint8_t* in, std::uint8_t* to, std::uint32_t& crs, std::uint32_t& lfs)
                  TRANKO_AVX2 { masksAvx2(in, to, crs, lfs); });
}
#endif

}  // namespace

bool keepsLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state,
                   KernelVariant variant) {
  if (target == LineEnd::Kept) return true;
  // The LF of a CR before the piece goes: a change, whatever the target.
  if (state.afterCarriageReturn && !text.empty() && text[0] == kLf) return false;
#if defined(__x86_64__)
  if (variant == KernelVariant::Avx2) return keepsAvx2(text, target);
  if (variant == KernelVariant::Sse2) return keepsVector(text, target, scanSse2);
#else
  (void)variant;
#endif
  return keepsPortable(text, target, false);
}

LineEndsWritten writeLineEnds(std::span<const std::uint8_t> text, std::uint8_t* out,
                              std::size_t capacity, LineEnd target, LineEndState& state,
                              KernelVariant variant) {
  const std::string_view end = textOf(target);
  LineEndsWritten done;
#if defined(__x86_64__)
  if (variant == KernelVariant::Avx2) {
    writeAvx2(text, out, capacity, target, end, state, done);
  } else if (variant == KernelVariant::Sse2) {
    writeVector(text, out, capacity, target, end, state, done, masksSse2);
  }
#else
  (void)variant;
#endif
  writePortable(text, out, capacity, end, state, done);
  return done;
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
