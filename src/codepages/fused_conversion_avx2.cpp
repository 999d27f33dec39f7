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

// With `countedAsThemselves`, every key above 127 that counts is written as
// itself (as a byte page passes its raw bytes through), so that a byte which
// comes out changed never counts: only the bytes that stay need a look.
template <AsciiMapping mapping, bool countedAsThemselves>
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
    if (const auto highBytes = static_cast<unsigned>(_mm256_movemask_epi8(v))) {
      converted = _mm256_blendv_epi8(converted, vector::lookupHigh(high, v), v);
      unsigned marked;
      if constexpr (countedAsThemselves) {
        marked = highBytes &
                 static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(converted, v)));
      } else {
        marked = vector::highBytesIn(counted, v);
      }
      for (; marked != 0; marked &= marked - 1) {
        counts += table.counts[keys[i + static_cast<std::size_t>(std::countr_zero(marked))]];
      }
    }
    const auto nul =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    if (nul != 0) counts += nulCounts * static_cast<unsigned>(std::popcount(nul));
    vector::store32(out + i, converted);
  }
  return counts + translatePortable(table, keys + i, out + i, count - i);
}

template <AsciiMapping mapping>
std::uint64_t translateMapped(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                              std::size_t count) {
  for (unsigned key = 128; key < 256; ++key) {
    if (table.counts[key] != 0 && table.output[key] != key) {
      return translateWith<mapping, false>(table, keys, out, count);
    }
  }
  return translateWith<mapping, true>(table, keys, out, count);
}

}  // namespace

std::uint64_t translateAvx2(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                            std::size_t count) {
  return withAsciiMapping(table.ascii, [&]<AsciiMapping mapping>() {
    return translateMapped<mapping>(table, keys, out, count);
  });
}

}  // namespace tranko::fused

#endif
