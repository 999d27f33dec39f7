/*
 * Converts bytes through a fused table and adds up what the conversion counts. translateBytes
 * picks one kernel for the whole call, feeds it the keys in slices and unpacks the packed counts
 * of each slice into the total. The portable kernel takes eight bytes at a time when the table has
 * an ASCII mapping and finishes byte by byte; the vector kernels hand it their last bytes.
 */
#include "codepages/fused_conversion.h"

#include <algorithm>

#include "codepages/fused_conversion_kernels.h"
#include "codepages/word_bytes.h"

namespace tranko {
namespace fused {
namespace {

// Most of a text is ASCII: each word is converted whole and only its other
// bytes are looked up.
template <AsciiMapping mapping>
std::size_t translateWords(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                           std::size_t count, std::uint64_t& counts) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const std::uint64_t word = loadWord(keys + i);
    std::uint64_t marked = specialBytesOf(word);
    // The mapping needs every byte below 128: for Upper, 0xE1 + 0x1F gives 0x100 and would carry
    // into the next byte. What the mask leaves at the marked bytes is overwritten below.
    storeWord(out + i, mapAsciiWord(marked == 0 ? word : word & kEveryByteLow7, mapping));
    while (marked != 0) {
      const std::size_t at = i + takeMarkedByte(marked);
      // The key is read after the word is stored, so `out` must not overlap `keys`.
      out[at] = table.output[keys[at]];
      counts += table.counts[keys[at]];
    }
  }
  return i;
}

}  // namespace

std::uint64_t translatePortable(const FusedTable& table, const std::uint8_t* keys,
                                std::uint8_t* out, std::size_t count) {
  std::uint64_t counts = 0;
  std::size_t i = 0;
  switch (table.ascii) {
    case AsciiMapping::Unchanged:
      i = translateWords<AsciiMapping::Unchanged>(table, keys, out, count, counts);
      break;
    case AsciiMapping::Upper:
      i = translateWords<AsciiMapping::Upper>(table, keys, out, count, counts);
      break;
    case AsciiMapping::Lower:
      i = translateWords<AsciiMapping::Lower>(table, keys, out, count, counts);
      break;
    case AsciiMapping::Other:
      break;
  }
  // Takes what is short of a whole word, or everything for Other, where i is still 0: of 21 bytes,
  // 5 or 21.
  for (; i < count; ++i) {
    out[i] = table.output[keys[i]];
    counts += table.counts[keys[i]];
  }
  return counts;
}

}  // namespace fused

namespace {

using Translate = std::uint64_t (*)(const FusedTable&, const std::uint8_t*, std::uint8_t*,
                                    std::size_t);

Translate translatorFor(const FusedTable& table, KernelVariant variant) {
  // The vector variants copy ASCII whole and NUL as it is.
  if (table.ascii == AsciiMapping::Other || table.output[0] != 0) return fused::translatePortable;
  switch (variant) {
    case KernelVariant::Portable:
      break;
#if defined(__x86_64__)
    case KernelVariant::Sse2:
      return fused::translateSse2;
    case KernelVariant::Avx2:
      return fused::translateAvx2;
#else
    default:
      break;
#endif
  }
  return fused::translatePortable;
}

}  // namespace

CharacterCounts translateBytes(const FusedTable& table, std::span<const std::uint8_t> keys,
                               std::uint8_t* out, KernelVariant variant) {
  const Translate translate = translatorFor(table, variant);
  CharacterCounts counts;
  // A byte adds at most 1 to a field, so 65535 bytes cannot overflow one; 100000 keys go as 65535
  // and 34465.
  for (std::size_t done = 0; done < keys.size(); done += kMostBytesPerCount) {
    const std::size_t count = std::min(keys.size() - done, kMostBytesPerCount);
    counts += unpackCounts(translate(table, keys.data() + done, out + done, count));
  }
  return counts;
}

}  // namespace tranko
