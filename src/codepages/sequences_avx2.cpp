// The sequence writer in AVX2, for output where most keys above 127 are
// written in two bytes each and count nothing (the letters in UTF-8):
// thirty-two keys at a time, both bytes of every key looked up at once and
// the second byte of the ASCII keys squeezed out, eight keys to a shuffle.
// Every other step goes to the SSE2 writer, key for key the same.
#if defined(__x86_64__)

#include <array>
#include <cstring>

#include "codepages/sequences_kernels.h"
#include "codepages/vector_bytes.h"

namespace tranko::sequences {
namespace {

constexpr std::size_t kStep = 32;

// For the eight keys of a group, by the mask of those above 127: the shuffle
// that keeps the first byte of every key and the second of those above 127,
// from the two bytes of each key side by side.
struct Squeeze {
  alignas(16) std::array<std::array<std::uint8_t, 16>, 256> shuffles{};
  std::array<std::uint8_t, 256> lengths{};
};

constexpr Squeeze kSqueeze = [] {
  Squeeze squeeze;
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned j = 0;
    for (unsigned k = 0; k < 8; ++k) {
      squeeze.shuffles[mask][j++] = static_cast<std::uint8_t>(2 * k);
      if ((mask >> k & 1) != 0) squeeze.shuffles[mask][j++] = static_cast<std::uint8_t>(2 * k + 1);
    }
    for (unsigned rest = j; rest < 16; ++rest) squeeze.shuffles[mask][rest] = 0x80;
    squeeze.lengths[mask] = static_cast<std::uint8_t>(j);
  }
  return squeeze;
}();

// What the vector step needs of the table: which keys above 127 it writes
// itself, and their first and second bytes.
struct TwoByteKeys {
  alignas(16) std::uint8_t bits[16] = {};  // byte n: the keys 128 + 8n to 128 + 8n + 7
  alignas(16) std::uint8_t first[128] = {};
  alignas(16) std::uint8_t second[128] = {};
  bool any = false;
};

TwoByteKeys twoByteKeysOf(const SequenceTable& table) {
  TwoByteKeys keys;
  for (unsigned key = 128; key < 256; ++key) {
    const Sequence& sequence = table.sequences[key];
    if (sequence.length != 2 || table.counts[key] != 0) continue;
    const unsigned index = key - 128;
    keys.bits[index / 8] = static_cast<std::uint8_t>(keys.bits[index / 8] | 1u << (index % 8));
    keys.first[index] = static_cast<std::uint8_t>(sequence.text[0]);
    keys.second[index] = static_cast<std::uint8_t>(sequence.text[1]);
    keys.any = true;
  }
  return keys;
}

// Eight keys' two bytes side by side, squeezed by the mask of those above 127.
TRANKO_AVX2 inline void writeGroup(__m128i pairs, unsigned mask, std::uint8_t* out,
                                   std::size_t& waiting) {
  const __m128i shuffle = vector::load16(kSqueeze.shuffles[mask].data());
  vector::store16(out + waiting, _mm_shuffle_epi8(pairs, shuffle));
  waiting += kSqueeze.lengths[mask];
}

template <AsciiMapping mapping>
TRANKO_AVX2 SequencesWritten writeWith(const SequenceTable& table,
                                       std::span<const std::uint8_t> keys, std::uint8_t* out,
                                       std::size_t flushAt, const TwoByteKeys& twoByte) {
  const std::uint8_t* key = keys.data();
  const std::size_t count = keys.size();
  const __m256i bits = vector::broadcast16(twoByte.bits);
  const vector::HighTable first = vector::highTableOf(twoByte.first);
  const vector::HighTable second = vector::highTableOf(twoByte.second);
  std::size_t waiting = 0;
  CharacterCounts counts;
  std::size_t i = 0;
  // The SSE2 writer from here on, for as many keys as it takes: its output
  // and its stop are those of the keys written one by one.
  const auto slowly = [&](std::size_t length) {
    const SequencesWritten part =
        writeSse2(table, keys.subspan(i, length), out + waiting, flushAt - waiting);
    i += part.consumed;
    waiting += part.produced;
    counts += part.counts;
  };
  // A step writes at most two bytes a key, so it ends at flushAt at the most.
  while (i + kStep <= count && waiting + 2 * kStep <= flushAt) {
    const __m256i v = vector::load32(key + i);
    const auto high = static_cast<unsigned>(_mm256_movemask_epi8(v));
    const auto zero =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    if (zero != 0 || (high & ~vector::highBytesIn(bits, v)) != 0) {
      slowly(kStep);
      continue;
    }
    const __m256i firsts =
        _mm256_blendv_epi8(vector::mapAscii32<mapping>(v), vector::lookupHigh(first, v), v);
    const __m256i seconds = vector::lookupHigh(second, v);
    // Within each half: keys 0 to 7 (16 to 23) low, 8 to 15 (24 to 31) high.
    const __m256i low = _mm256_unpacklo_epi8(firsts, seconds);
    const __m256i upper = _mm256_unpackhi_epi8(firsts, seconds);
    writeGroup(_mm256_castsi256_si128(low), high & 0xFF, out, waiting);
    writeGroup(_mm256_castsi256_si128(upper), high >> 8 & 0xFF, out, waiting);
    writeGroup(_mm256_extracti128_si256(low, 1), high >> 16 & 0xFF, out, waiting);
    writeGroup(_mm256_extracti128_si256(upper, 1), high >> 24, out, waiting);
    i += kStep;
  }
  if (i < count && waiting <= flushAt) slowly(count - i);
  return {i, waiting, counts};
}

}  // namespace

SequencesWritten writeAvx2(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt) {
  const TwoByteKeys twoByte = twoByteKeysOf(table);
  if (!twoByte.any) return writeSse2(table, keys, out, flushAt);
  return withAsciiMapping(table.ascii, [&]<AsciiMapping mapping>() {
    if constexpr (mapping == AsciiMapping::Other) {
      return writeSse2(table, keys, out, flushAt);
    } else {
      return writeWith<mapping>(table, keys, out, flushAt, twoByte);
    }
  });
}

}  // namespace tranko::sequences

#endif
