// What a character the output page lacks is written as when the run is to
// go on all the same: the nearest form the page has (-t), a fill text
// (--fill), or a question mark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codepages/fused_table.h"
#include "codepages/sequences.h"
#include "codepages/transliteration.h"

namespace tranko {

struct LackingRule {
  bool nearest = false;  // the nearest form the page has
  bool fill = false;     // the fill text, for what has no such form
  Sequence fillText;     // printable ASCII, at most kLongestReplacement bytes

  bool replaces() const { return nearest || fill; }
};

// What one character is written as, and its packed count.
struct Replacement {
  Sequence text;
  std::uint64_t count = 0;  // kCountTransliterated or kCountFilled
};

// No replacement is longer, so that one still ends a write within a block
// wherever the writer's flush falls.
inline constexpr std::size_t kLongestReplacement = 12;

// Written for a character that has no form the page has.
inline constexpr Sequence kNoFormText = sequenceOf("?");

constexpr bool isCombiningMark(char32_t c) {
  return c >= 0x300 && c <= 0x36F;
}

// The replacement of a character the page lacks (0 for a byte that stands
// for no character). `has(c)` says whether the page has a character and
// `encode(c)` gives the sequence it is then written as; a form is taken only
// when all of it fits one sequence.
template <typename Has, typename Encode>
Replacement replacementOf(const LackingRule& rule, char32_t character, Has has, Encode encode) {
  if (rule.nearest) {
    // A mark after its letter (decomposed text) goes, the letter stays.
    if (isCombiningMark(character)) return {Sequence{}, kCountTransliterated};
    if (const auto form = character != 0 ? nearestForm(character, has) : std::nullopt) {
      Sequence text;
      bool fits = true;
      for (const char32_t c : *form) {
        const Sequence part = encode(c);
        fits = fits && text.length + part.length <= kLongestReplacement;
        if (!fits) break;
        for (std::uint8_t i = 0; i < part.length; ++i) text.text[text.length++] = part.text[i];
      }
      if (fits) return {text, kCountTransliterated};
    }
    if (!rule.fill) return {kNoFormText, kCountTransliterated};
  }
  return {rule.fillText, kCountFilled};
}

}  // namespace tranko
