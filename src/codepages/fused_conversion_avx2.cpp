// The byte-page kernel in AVX2: thirty-two bytes at a time, the bytes above
// 127 looked up in the table by vpshufb, sixteen entries at a time, with no
// branch per byte. Only bytes that count (NUL and the keys of the table that
// count, which a text in the right page seldom has) are counted one by one.
#if defined(__x86_64__)

#include <bit>

#include "codepages/fused_conversion_kernels.h"
#include "codepages/vector_bytes.h"

namespace tranko::fused {
namespace {

template <AsciiMapping mapping>
TRANKO_AVX2 std::uint64_t translateWith(const FusedTable& table, const std::uint8_t* keys,
                                        std::uint8_t* out, std::size_t count) {
  const vector::HighTable high = vector::highTableOf(table.output.data() + 128);
  std::uint8_t countedBits[16] = {};
  for (unsigned key = 128; key < 256; ++key) {
    if (table.counts[key] != 0) countedBits[(key - 128) / 8] |= std::uint8_t(1u << (key % 8));
  }
  const __m256i counted = vector::broadcast16(countedBits);
  const std::uint64_t nulCounts = table.counts[0];

  std::uint64_t counts = 0;
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i v = vector::load32(keys + i);
    __m256i converted = vector::mapAscii32<mapping>(v);
    if (_mm256_movemask_epi8(v) != 0) {
      converted = _mm256_blendv_epi8(converted, vector::lookupHigh(high, v), v);
      for (unsigned marked = vector::highBytesIn(counted, v); marked != 0; marked &= marked - 1) {
        counts += table.counts[keys[i + static_cast<std::size_t>(std::countr_zero(marked))]];
      }
    }
    const __m256i nul = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    counts += nulCounts * static_cast<unsigned>(
                              std::popcount(static_cast<unsigned>(_mm256_movemask_epi8(nul))));
    vector::store32(out + i, converted);
  }
  return counts + translatePortable(table, keys + i, out + i, count - i);
}

}  // namespace

std::uint64_t translateAvx2(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                            std::size_t count) {
  switch (table.ascii) {
    case AsciiMapping::Upper:
      return translateWith<AsciiMapping::Upper>(table, keys, out, count);
    case AsciiMapping::Lower:
      return translateWith<AsciiMapping::Lower>(table, keys, out, count);
    default:
      return translateWith<AsciiMapping::Unchanged>(table, keys, out, count);
  }
}

}  // namespace tranko::fused

#endif
