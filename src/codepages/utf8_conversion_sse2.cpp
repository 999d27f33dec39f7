// The UTF-8 input kernel in SSE2: sixteen bytes at a time, their runs of
// ASCII found at once and copied whole, a letter in two bytes (nearly every
// other character of a Czech or Slovak text) read on the spot, and every
// other character in one step of the portable kernel, so that both read it
// alike.
#if defined(__x86_64__)

#include <cstring>

#include "codepages/utf8.h"
#include "codepages/utf8_conversion_kernels.h"
#include "codepages/vector_bytes.h"

namespace tranko::utf8 {
namespace {

// Sixteen input bytes, or a few more when a character crosses their end.
constexpr std::size_t kChunk = 16;

template <AsciiMapping mapping>
void copyPlain(std::uint8_t* out, const std::uint8_t* in) {
  vector::store16(out, vector::mapAscii16<mapping>(vector::load16(in)));
}

// A two-byte letter, as its entry writes it; false for every other character.
inline bool writeTwoByteLetter(const Utf8Target& target, const std::uint8_t* in, std::uint8_t* out,
                               std::size_t& waiting) {
  const std::uint8_t lead = in[0];
  if (lead < 0xC2 || lead > 0xDF || (in[1] & 0xC0) != 0x80) return false;
  const char32_t character = (char32_t{lead} & 0x1F) << 6 | (in[1] & 0x3F);
  const std::uint8_t letter = letterOfCharacter(character);
  if (letter == 0) return false;
  const Sequence& sequence = target.byCode.sequences[letter];
  std::memcpy(out + waiting, &sequence, sizeof sequence);
  waiting += sequence.length;
  return true;
}

template <AsciiMapping mapping>
Utf8Converted convertWith(const Utf8Target& target, std::span<const std::uint8_t> input,
                          std::size_t position, bool moreInput, std::uint8_t* out,
                          std::size_t flushAt) {
  const std::uint8_t* in = input.data();
  const std::size_t fill = input.size();
  const std::size_t end = charactersEnd(fill, moreInput);
  std::size_t waiting = 0;
  CharacterCounts counts;
  std::size_t p = position;
  // One character, as the portable kernel reads it: with nothing to flush at,
  // it stops right after the first.
  const auto portableStep = [&] {
    const Utf8Converted one = convertPortable(target, input, p, moreInput, out + waiting, 0);
    waiting += one.produced;
    counts += one.counts;
    p = one.position;
  };
  while (p < end && waiting <= flushAt) {
    // A chunk is taken whole while no flush can fall inside it (each of its
    // characters writes at most a Sequence) and while every piece of plain
    // text in it can be read within the characters that start before `end`.
    if (p + 2 * kChunk <= end && waiting + (kChunk + 1) * sizeof(Sequence) <= flushAt) {
      const std::size_t start = p;
      unsigned high = static_cast<unsigned>(_mm_movemask_epi8(vector::load16(in + start)));
      std::size_t done = 0;  // bytes of the chunk taken
      while (high != 0) {
        std::size_t plain = static_cast<std::size_t>(__builtin_ctz(high)) - done;
        // A letter right before a combining mark is read with the mark.
        if (plain > 0 && in[start + done + plain] == kCombiningMarkLead) --plain;
        copyPlain<mapping>(out + waiting, in + p);
        waiting += plain;
        p += plain;
        if (writeTwoByteLetter(target, in + p, out, waiting)) {
          p += 2;
        } else {
          portableStep();
        }
        done = p - start;
        if (done >= kChunk) break;
        high &= ~0u << done;
      }
      if (done < kChunk) {
        std::size_t plain = kChunk - done;
        if (in[start + kChunk] == kCombiningMarkLead) --plain;
        copyPlain<mapping>(out + waiting, in + p);
        waiting += plain;
        p += plain;
      }
      continue;
    }
    if (p + 1 < fill && writeTwoByteLetter(target, in + p, out, waiting)) {
      p += 2;
    } else {
      portableStep();
    }
  }
  return {p, waiting, counts};
}

}  // namespace

Utf8Converted convertSse2(const Utf8Target& target, std::span<const std::uint8_t> input,
                          std::size_t position, bool moreInput, std::uint8_t* out,
                          std::size_t flushAt) {
  return withAsciiMapping(target.byCode.ascii, [&]<AsciiMapping mapping>() {
    if constexpr (mapping == AsciiMapping::Other) {
      return convertPortable(target, input, position, moreInput, out, flushAt);
    } else {
      return convertWith<mapping>(target, input, position, moreInput, out, flushAt);
    }
  });
}

}  // namespace tranko::utf8

#endif
