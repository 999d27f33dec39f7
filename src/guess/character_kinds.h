// The class and case of a character, as the language model sees it.
#pragma once

#include <cstdint>

#include "codepages/letters.h"
#include "guess/language_model.h"

namespace tranko::guess {

struct Kind {
  std::uint8_t characterClass;
  std::uint8_t letterCase;  // 0 none, 1 lower, 2 upper
};

constexpr Kind unpackKind(std::uint8_t packed) {
  return {static_cast<std::uint8_t>(packed & 0x3F), static_cast<std::uint8_t>(packed >> 6)};
}

constexpr std::uint8_t packedKind(char32_t c) {
  if (c < kDirectKindsBelow) return kDirectKinds[c];
  std::size_t low = 0;
  std::size_t high = kKindRanges.size();
  while (low + 1 < high) {
    const std::size_t middle = (low + high) / 2;
    (kKindRanges[middle].first <= c ? low : high) = middle;
  }
  return kKindRanges[low].kind;
}

constexpr Kind characterKind(char32_t c) {
  return unpackKind(packedKind(c));
}

inline constexpr std::uint8_t kInvalidKind = kInvalidClass;

// The generated classes must know every letter of the alphabet, with its case.
static_assert([] {
  for (const Letter& letter : kLetters) {
    const Kind kind = characterKind(letter.unicode);
    const bool upper = letter.base >= 'A' && letter.base <= 'Z';
    if (kind.characterClass < 26 || kind.characterClass >= kLetterClassCount) return false;
    if (kind.letterCase != (upper ? 2 : 1)) return false;
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    if (characterKind(static_cast<char32_t>(c)).characterClass != c - 'a') return false;
    if (characterKind(static_cast<char32_t>(c - 'a' + 'A')).letterCase != 2) return false;
  }
  // The search reads only where each range begins: they must follow each other.
  for (std::size_t i = 1; i < kKindRanges.size(); ++i) {
    if (kKindRanges[i].first != kKindRanges[i - 1].last + 1) return false;
  }
  return kKindRanges.front().first == kDirectKindsBelow && kKindRanges.back().last == 0x10FFFF;
}());

}  // namespace tranko::guess
