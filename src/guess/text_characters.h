// Which characters above ASCII Czech and Slovak text of any kind uses.
#pragma once

#include <algorithm>
#include <array>

#include "guess/character_kinds.h"

namespace tranko::guess {

// The signs of ordinary text besides quotes and dashes: the soft hyphen, the
// section and degree signs, the multiplication sign, money, marks of trade,
// fractions and powers, the minus and infinity, in the order of their codes.
inline constexpr std::array<char32_t, 23> kTextSigns = {
    0x00A4, 0x00A7, 0x00A9, 0x00AD, 0x00AE, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B5, 0x00B7, 0x00B9,
    0x00BC, 0x00BD, 0x00BE, 0x00D7, 0x00F7, 0x2030, 0x20AC, 0x2116, 0x2122, 0x2212, 0x221E};

// Whether a character above ASCII is one Czech or Slovak text uses: a letter
// of the alphabet in either case, a quote, a dash, a no-break space or one of
// the signs above. A page that reads a text's bytes as other characters (box
// drawing, another alphabet's letters, controls) reads it wrong.
constexpr bool isTextCharacter(Kind kind, char32_t c) {
  if (kind.characterClass < kLetterClassCount) return true;
  if (kind.characterClass == kTypographicClass || kind.characterClass == kNoBreakSpaceClass)
    return true;
  return std::binary_search(kTextSigns.begin(), kTextSigns.end(), c);
}

// Whether such a character that is no letter may stand between two letters:
// dashes, the apostrophe, the soft hyphen and the no-break space do; quotes
// and signs stand by words, not within them, where a wrong page's reading
// of a letter puts them.
constexpr bool joinsLetters(Kind kind, char32_t c) {
  return kind.characterClass == kNoBreakSpaceClass || c == 0x00AD || c == 0x2019 ||
         (c >= 0x2010 && c <= 0x2014);
}

static_assert(std::is_sorted(kTextSigns.begin(), kTextSigns.end()));
static_assert(characterKind(U'\u201E').characterClass == kTypographicClass);
static_assert(characterKind(U'\u00A0').characterClass == kNoBreakSpaceClass);

}  // namespace tranko::guess
