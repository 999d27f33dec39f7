// The UTF-8 input kernel in SSE2: runs of ASCII are found and copied sixteen
// bytes at a time, a letter in two bytes (nearly every other character of a
// Czech or Slovak text) is read on the spot, and every other character
// takes one step of the portable kernel, so that both read it alike.
#if defined(__x86_64__)

#include <cstring>

#include "codepages/utf8.h"
#include "codepages/utf8_conversion_kernels.h"
#include "codepages/vector_bytes.h"

namespace tranko::utf8 {
namespace {

template <AsciiMapping mapping>
Utf8Converted convertWith(const Utf8Target& target, std::span<const std::uint8_t> input,
                          std::size_t position, bool moreInput, std::uint8_t* out,
                          std::size_t flushAt) {
  const std::uint8_t* in = input.data();
  const std::size_t fill = input.size();
  // As in the portable kernel: characters start before `end`.
  const std::size_t end =
      moreInput ? (fill >= kLongestUtf8 - 1 ? fill - (kLongestUtf8 - 1) : 0) : fill;
  std::size_t waiting = 0;
  CharacterCounts counts;
  std::size_t p = position;
  while (p < end && waiting <= flushAt) {
    if (p + 16 <= end && waiting + 16 <= flushAt) {
      const __m128i v = vector::load16(in + p);
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
      std::size_t plain = high == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(high));
      // A letter right before a combining mark is read with the mark.
      if (plain > 0 && p + plain < fill && in[p + plain] == kCombiningMarkLead) --plain;
      vector::store16(out + waiting, vector::mapAscii16<mapping>(v));
      waiting += plain;
      p += plain;
      if (plain == 16) continue;
    }
    const std::uint8_t lead = in[p];
    if (lead >= 0xC2 && lead <= 0xDF && p + 1 < fill && (in[p + 1] & 0xC0) == 0x80) {
      const char32_t character = (char32_t{lead} & 0x1F) << 6 | (in[p + 1] & 0x3F);
      if (const std::uint8_t letter = letterOfCharacter(character)) {
        const Sequence& sequence = target.byCode.sequences[letter];
        std::memcpy(out + waiting, &sequence, sizeof sequence);
        waiting += sequence.length;
        p += 2;
        continue;
      }
    }
    // One character, as the portable kernel reads it: with nothing to flush
    // at, it stops right after the first.
    const Utf8Converted one = convertPortable(target, input, p, moreInput, out + waiting, 0);
    waiting += one.produced;
    counts += one.counts;
    p = one.position;
  }
  return {p, waiting, counts};
}

}  // namespace

Utf8Converted convertSse2(const Utf8Target& target, std::span<const std::uint8_t> input,
                          std::size_t position, bool moreInput, std::uint8_t* out,
                          std::size_t flushAt) {
  switch (target.byCode.ascii) {
    case AsciiMapping::Unchanged:
      return convertWith<AsciiMapping::Unchanged>(target, input, position, moreInput, out, flushAt);
    case AsciiMapping::Upper:
      return convertWith<AsciiMapping::Upper>(target, input, position, moreInput, out, flushAt);
    case AsciiMapping::Lower:
      return convertWith<AsciiMapping::Lower>(target, input, position, moreInput, out, flushAt);
    case AsciiMapping::Other:
      break;
  }
  return convertPortable(target, input, position, moreInput, out, flushAt);
}

}  // namespace tranko::utf8

#endif
