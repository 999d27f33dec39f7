// UTF-8: encoding a character, decoding one at a time with every malformed
// form refused, and the letters in their precomposed and decomposed forms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codepages/letters.h"
#include "codepages/sequences.h"

namespace tranko {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::size_t kLongestUtf8 = 4;

constexpr Sequence utf8Sequence(char32_t c) {
  Sequence s;
  if (c < 0x80) {
    s.text[0] = static_cast<char>(c);
    s.length = 1;
  } else if (c < 0x800) {
    s.text[0] = static_cast<char>(0xC0 | (c >> 6));
    s.text[1] = static_cast<char>(0x80 | (c & 0x3F));
    s.length = 2;
  } else if (c < 0x10000) {
    s.text[0] = static_cast<char>(0xE0 | (c >> 12));
    s.text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s.text[2] = static_cast<char>(0x80 | (c & 0x3F));
    s.length = 3;
  } else {
    s.text[0] = static_cast<char>(0xF0 | (c >> 18));
    s.text[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s.text[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s.text[3] = static_cast<char>(0x80 | (c & 0x3F));
    s.length = 4;
  }
  return s;
}

// A character decoded from the bytes at a position; length 0 when they are
// no well-formed sequence (a continuation byte, a sequence cut short or by
// the end of the bytes, an overlong form, a surrogate, a value past U+10FFFF).
struct Utf8Character {
  char32_t value = 0;
  std::size_t length = 0;
};

constexpr Utf8Character decodeUtf8(const std::uint8_t* bytes, std::size_t available) {
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t value;
  std::uint8_t low = 0x80;   // the range of the second byte, which rules out
  std::uint8_t high = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (available < length) return {};
  if (bytes[1] < low || bytes[1] > high) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return {};
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  return {value, length};
}

// The combining mark that puts each accent on the letter before it.
constexpr char32_t combiningMarkOf(Accent accent) {
  switch (accent) {
    case Accent::Ring:
      return 0x030A;
    case Accent::Caron:
      return 0x030C;
    case Accent::Acute:
      return 0x0301;
    case Accent::Diaeresis:
      return 0x0308;
    case Accent::Circumflex:
      return 0x0302;
  }
  return 0;
}

// Every combining mark is two bytes of UTF-8 beginning with this one.
inline constexpr std::uint8_t kCombiningMarkLead = 0xCC;

// The internal code of the letter that a base letter and a combining mark
// make, or 0.
constexpr std::uint8_t composeLetter(std::uint8_t base, char32_t mark) {
  for (Accent accent :
       {Accent::Ring, Accent::Caron, Accent::Acute, Accent::Diaeresis, Accent::Circumflex}) {
    if (combiningMarkOf(accent) == mark) return findLetter(accent, static_cast<char>(base));
  }
  return 0;
}

// Every letter's precomposed character lies below this.
inline constexpr char32_t kLettersBelow = 0x180;

// The internal code of each character below kLettersBelow that is a letter, else 0.
inline constexpr std::array<std::uint8_t, kLettersBelow> kLetterOfCharacter = [] {
  std::array<std::uint8_t, kLettersBelow> table{};
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    if (kLetters[i].unicode >= kLettersBelow) throw "a letter beyond the table";
    table[kLetters[i].unicode] = letterCode(i);
  }
  return table;
}();

constexpr std::uint8_t letterOfCharacter(char32_t c) {
  return c < kLettersBelow ? kLetterOfCharacter[c] : 0;
}

}  // namespace tranko
