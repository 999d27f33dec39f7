/*
 * Converts UTF-8 text to TeX sequences, to the bytes of one page or to UTF-8 again.
 * convertFromUtf8 picks a kernel, and the portable one reads from `position`, taking ASCII by the
 * word where it can and other characters one at a time. Letters go through an internal code into
 * `byCode`; the rest are copied, looked up in the page's chart or replaced. Each call fills `out`
 * from its start and returns where it stopped, so the next call must go on from that position once
 * the output is taken.
 */
#include "codepages/utf8_conversion.h"

#include <cassert>
#include <cstring>

#include "codepages/utf8.h"
#include "codepages/utf8_conversion_kernels.h"
#include "codepages/word_bytes.h"

namespace tranko {

// A character the page lacks: rare, so looked up here, out of the loop.
[[gnu::noinline]] Replacement replacementIn(const Utf8Target& target, char32_t character) {
  const bool bytePage = target.kind == OutputKind::BytePage;
  const auto has = [&](char32_t c) {
    return c < 0x80 || letterOfCharacter(c) != 0 || (bytePage && target.chart.byteOf(c) != 0);
  };
  // Must be given only characters that `has` accepts: the last branch takes the chart's byte
  // unchecked, and a character the chart lacks would come out as a zero byte.
  const auto encode = [&](char32_t c) {
    if (c < 0x80) return target.byCode.sequences[c];
    if (const std::uint8_t letter = letterOfCharacter(c)) return target.byCode.sequences[letter];
    Sequence byte;
    byte.text[0] = static_cast<char>(target.chart.byteOf(c));
    byte.length = 1;
    return byte;
  };
  return replacementOf(target.lacking, character, has, encode);
}

namespace utf8 {
namespace {

// The letters that a base letter and the combining mark after it make,
// indexed by the second byte of the mark and the base letter.
using Compositions = std::array<std::array<std::uint8_t, 128>, 64>;
// The marks U+0300 to U+033F are the bytes CC 80 to CC BF, so the low six bits of the second byte
// pick the row. The caron U+030C is CC 8C, row 12. Zero means that the pair makes no letter.
constexpr Compositions kCompositions = [] {
  Compositions table{};
  for (unsigned low = 0; low < 64; ++low) {
    for (unsigned base = 0; base < 128; ++base) {
      table[low][base] = composeLetter(static_cast<std::uint8_t>(base), 0x300 + low);
    }
  }
  return table;
}();

struct Writer {
  std::uint8_t* out;
  std::size_t waiting = 0;

  // Copies all 16 bytes of the entry but advances by its length, so the next write covers the
  // surplus. With `waiting` at most flushAt, this needs the 16 bytes of room past flushAt.
  void append(const Sequence& sequence) {
    std::memcpy(out + waiting, &sequence, sizeof sequence);
    waiting += sequence.length;
  }
  void copy(const std::uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) out[waiting + i] = bytes[i];
    waiting += length;
  }
};

template <AsciiMapping mapping>
Utf8Converted convertWith(const Utf8Target& target, std::span<const std::uint8_t> input,
                          std::size_t position, bool moreInput, std::uint8_t* out,
                          std::size_t flushAt) {
  const std::uint8_t* in = input.data();
  const std::size_t fill = input.size();
  const std::size_t end = charactersEnd(fill, moreInput);
  const auto followedByMark = [&](std::size_t at) {
    return at < fill && in[at] == kCombiningMarkLead;
  };
  Writer w{out};
  CharacterCounts counts;
  std::size_t p = position;
  while (p < end && w.waiting <= flushAt) {
    if (mapping != AsciiMapping::Other && p + 8 <= end && w.waiting + 8 <= flushAt) {
      const std::uint64_t word = loadWord(in + p);
      std::uint64_t high = word & kEveryByteHigh;
      // Counts the ASCII bytes before the first high one. For "ac" followed by CC 8C that is 2,
      // lowered to 1 below, so that "a" is copied here and "c" meets its caron in the single step.
      std::size_t plain = high == 0 ? 8 : takeMarkedByte(high);
      // A letter right before a combining mark is read with the mark.
      if (plain > 0 && followedByMark(p + plain)) --plain;
      // All eight bytes are stored even if fewer count; later writes cover the rest. When `plain`
      // is 0 nothing advances, and the code below takes the character, so the loop still moves on.
      storeWord(out + w.waiting, mapAsciiWord(word & kEveryByteLow7, mapping));
      w.waiting += plain;
      p += plain;
      if (plain == 8) continue;
    }
    const std::uint8_t lead = in[p];
    if (lead < 0x80) {
      std::uint8_t code = lead;
      std::size_t length = 1;
      // Looks ahead to `fill`, not `end`, as the mark may lie beyond the last place where a
      // character may start. A mark that makes no letter with this base is left for the next
      // round.
      if (p + 2 < fill && in[p + 1] == kCombiningMarkLead && (in[p + 2] & 0xC0) == 0x80) {
        if (const std::uint8_t letter = kCompositions[in[p + 2] & 0x3F][lead]) {
          code = letter;
          length = 3;
        }
      }
      w.append(target.byCode.sequences[code]);
      p += length;
      continue;
    }
    const Utf8Character character = decodeUtf8(in + p, fill - p);
    if (character.length == 0) {
      // Malformed: the byte passes as it is.
      w.copy(in + p, 1);
      if (target.kind == OutputKind::TeX) {
        ++counts.unconvertible;
      } else {
        ++counts.nonAlphabet;
        if (target.kind == OutputKind::BytePage) counts.collisions += target.outputLetters[lead];
      }
      // Only one byte is skipped, so decoding resumes at the very next one: E2 82 41 gives two
      // malformed bytes and then a plain "A".
      ++p;
      continue;
    }
    if (const std::uint8_t letter = letterOfCharacter(character.value)) {
      w.append(target.byCode.sequences[letter]);
    } else if (target.kind == OutputKind::Utf8) {
      // Needs no count: the output can hold any character, so its bytes are copied unchanged.
      w.copy(in + p, character.length);
    } else if (const std::uint8_t byte =
                   target.kind == OutputKind::BytePage ? target.chart.byteOf(character.value) : 0) {
      w.copy(&byte, 1);
    } else if (target.lacking.replaces()) {
      const Replacement replacement = replacementIn(target, character.value);
      w.copy(reinterpret_cast<const std::uint8_t*>(replacement.text.text.data()),
             replacement.text.length);
      counts += unpackCounts(replacement.count);
    } else {
      // The output page has no such character: it stays as it came.
      w.copy(in + p, character.length);
      ++counts.unconvertible;
    }
    p += character.length;
  }
  return {p, w.waiting, counts};
}

}  // namespace

Utf8Converted convertPortable(const Utf8Target& target, std::span<const std::uint8_t> input,
                              std::size_t position, bool moreInput, std::uint8_t* out,
                              std::size_t flushAt) {
  return withAsciiMapping(target.byCode.ascii, [&]<AsciiMapping mapping>() {
    return convertWith<mapping>(target, input, position, moreInput, out, flushAt);
  });
}

}  // namespace utf8

Utf8Converted convertFromUtf8(const Utf8Target& target, std::span<const std::uint8_t> input,
                              std::size_t position, bool moreInput, std::span<std::uint8_t> out,
                              std::size_t flushAt, KernelVariant variant) {
  assert(out.size() >= flushAt + sizeof(Sequence));
  switch (variant) {
    case KernelVariant::Portable:
      break;
#if defined(__x86_64__)
    // As for the sequence writer, sixteen bytes at a time find the ASCII runs
    // as fast as thirty-two: AVX2 takes the SSE2 kernel.
    case KernelVariant::Sse2:
    case KernelVariant::Avx2:
      return utf8::convertSse2(target, input, position, moreInput, out.data(), flushAt);
#else
    default:
      break;
#endif
  }
  return utf8::convertPortable(target, input, position, moreInput, out.data(), flushAt);
}

}  // namespace tranko
