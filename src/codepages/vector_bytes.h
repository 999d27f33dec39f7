// Sixteen and thirty-two bytes at a time in SSE2 and AVX2 registers: the steps
// that the x86-64 kernels share, as word_bytes.h has them for eight bytes.
//
// The AVX2 functions carry their target themselves, so that the program as a
// whole still runs on every x86-64 processor; a kernel calls them only when
// the processor has AVX2.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "codepages/fused_table.h"

#define TRANKO_AVX2 __attribute__((target("avx2")))

namespace tranko::vector {

inline __m128i load16(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
inline void store16(std::uint8_t* bytes, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), v);
}

// Bit n is set when byte n is 0 or above 127: the bytes that take the table's way.
inline unsigned specialBytes16(__m128i v) {
  const __m128i zero = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, zero)));
}

// The ASCII bytes of a vector with the mapping applied (see mapAsciiWord);
// the signed comparisons leave every byte above 127 alone.
template <AsciiMapping mapping>
__m128i mapAscii16(__m128i v) {
  if constexpr (mapping != AsciiMapping::Upper && mapping != AsciiMapping::Lower) {
    return v;
  } else {
    constexpr char first = mapping == AsciiMapping::Upper ? 'a' : 'A';
    const __m128i atLeast = _mm_cmpgt_epi8(v, _mm_set1_epi8(first - 1));
    const __m128i atMost = _mm_cmpgt_epi8(_mm_set1_epi8(first + 26), v);
    const __m128i flip = _mm_and_si128(_mm_and_si128(atLeast, atMost), _mm_set1_epi8(0x20));
    return _mm_xor_si128(v, flip);
  }
}

TRANKO_AVX2 inline __m256i load32(const std::uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}
TRANKO_AVX2 inline void store32(std::uint8_t* bytes, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), v);
}

template <AsciiMapping mapping>
TRANKO_AVX2 inline __m256i mapAscii32(__m256i v) {
  if constexpr (mapping != AsciiMapping::Upper && mapping != AsciiMapping::Lower) {
    return v;
  } else {
    constexpr char first = mapping == AsciiMapping::Upper ? 'a' : 'A';
    const __m256i atLeast = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(first - 1));
    const __m256i atMost = _mm256_cmpgt_epi8(_mm256_set1_epi8(first + 26), v);
    const __m256i flip =
        _mm256_and_si256(_mm256_and_si256(atLeast, atMost), _mm256_set1_epi8(0x20));
    return _mm256_xor_si256(v, flip);
  }
}

// Sixteen entries of a table, in both halves of a register, for vpshufb.
TRANKO_AVX2 inline __m256i broadcast16(const std::uint8_t* entries) {
  return _mm256_broadcastsi128_si256(load16(entries));
}

// A 128-byte table for the bytes above 127, as lookupHigh takes it: row i
// holds the entries of the keys 128 + 16i to 128 + 16i + 15, each XORed with
// the entry sixteen keys before it (row 0 as it is).
struct HighTable {
  __m256i rows[8];
};

TRANKO_AVX2 inline HighTable highTableOf(const std::uint8_t* entries) {
  HighTable table;
  __m256i before = _mm256_setzero_si256();
  for (int i = 0; i < 8; ++i) {
    const __m256i row = _mm256_broadcastsi128_si256(load16(entries + 16 * i));
    table.rows[i] = _mm256_xor_si256(row, before);
    before = row;
  }
  return table;
}

// The entries for the bytes above 127 of a vector, in eight lookups of
// sixteen entries and no blend. The byte 128 + 16j + l takes row i at l
// exactly for every i <= j (for i > j its index has the top bit set, and
// vpshufb gives 0), and the XOR of rows 0 to j is entry 16j + l. The bytes
// below 128 get what is left.
TRANKO_AVX2 inline __m256i lookupHigh(const HighTable& table, __m256i v) {
  __m256i index = _mm256_sub_epi8(v, _mm256_set1_epi8(-128));
  __m256i found = _mm256_shuffle_epi8(table.rows[0], index);
  for (int i = 1; i < 8; ++i) {
    index = _mm256_sub_epi8(index, _mm256_set1_epi8(16));
    found = _mm256_xor_si256(found, _mm256_shuffle_epi8(table.rows[i], index));
  }
  return found;
}

// The bytes above 127 of a vector whose bit is set in a 128-bit set
// (`bits`: byte n holds the keys 128 + 8n to 128 + 8n + 7), as a mask.
TRANKO_AVX2 inline unsigned highBytesIn(__m256i bits, __m256i v) {
  const __m256i byteOfKey = _mm256_and_si256(_mm256_srli_epi16(v, 3), _mm256_set1_epi8(0x0F));
  const __m256i bitOfKey = _mm256_shuffle_epi8(
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                       32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128),
      _mm256_and_si256(v, _mm256_set1_epi8(7)));
  const __m256i held = _mm256_and_si256(_mm256_shuffle_epi8(bits, byteOfKey), bitOfKey);
  const auto in = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(held, bitOfKey)));
  return in & static_cast<unsigned>(_mm256_movemask_epi8(v));
}

}  // namespace tranko::vector

#endif
