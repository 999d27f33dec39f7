#include "codepages/transliteration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepages/letters.h"
#include "codepages/transliteration_table.h"

namespace tranko {
namespace {

std::vector<std::u32string> formsOf(char32_t character) {
  std::vector<std::u32string> forms;
  for (FallbackForms list = fallbackForms(character); !list.empty();) {
    forms.emplace_back(list.next());
  }
  return forms;
}

bool isPlainAscii(std::u32string_view form) {
  for (char32_t c : form) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// A page that has ASCII and the 44 letters, as every byte page does.
bool hasAlphabet(char32_t c) {
  if (c < 0x80) return true;
  for (const Letter& letter : kLetters) {
    if (letter.unicode == c) return true;
  }
  return false;
}

TEST(TransliterationTest, EntriesAreSortedUniqueAndBeyondAscii) {
  ASSERT_FALSE(kTransliterations.empty());
  EXPECT_GE(kTransliterations.front().character, 0x80u);
  for (std::size_t i = 1; i < kTransliterations.size(); ++i) {
    EXPECT_LT(kTransliterations[i - 1].character, kTransliterations[i].character) << i;
  }
}

// A form beyond ASCII is one character that reduces to the same plain form,
// so that a chain of fallbacks never ends in a character a page may lack.
TEST(TransliterationTest, EveryFormIsAsciiOrALetterThatEndsTheSameWay) {
  for (const Transliteration& entry : kTransliterations) {
    SCOPED_TRACE(testing::Message()
                 << "U+" << std::hex << std::uppercase << static_cast<unsigned>(entry.character));
    const std::vector<std::u32string> forms = formsOf(entry.character);
    ASSERT_FALSE(forms.empty());
    EXPECT_TRUE(isPlainAscii(forms.back()));
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const std::u32string& form = forms[i];
      EXPECT_NE(form, std::u32string(1, entry.character));
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(forms[j], form);
      if (isPlainAscii(form)) continue;
      ASSERT_EQ(form.size(), 1u);
      const std::vector<std::u32string> own = formsOf(form[0]);
      ASSERT_FALSE(own.empty()) << "a form without an entry";
      EXPECT_EQ(own.back(), forms.back());
    }
  }
}

TEST(TransliterationTest, LettersOfLatinOneAndExtendedAHaveAForm) {
  for (char32_t c = 0xC0; c <= 0x17F; ++c) {
    if (c == 0xD7 || c == 0xF7) continue;  // the multiplication and division signs
    EXPECT_NE(findTransliteration(c), nullptr) << static_cast<unsigned>(c);
  }
}

TEST(TransliterationTest, EachLetterOfTheAlphabetFallsBackToItsBaseLetter) {
  for (const Letter& letter : kLetters) {
    const std::vector<std::u32string> forms = formsOf(letter.unicode);
    ASSERT_FALSE(forms.empty()) << letter.tex;
    EXPECT_EQ(forms.back(), std::u32string(1, static_cast<char32_t>(letter.base))) << letter.tex;
  }
}

TEST(TransliterationTest, FormsOfCommonCharacters) {
  struct Case {
    char32_t character;
    std::vector<std::u32string> forms;
  };
  const Case cases[] = {
      {U'\u0142', {U"l"}},   // l with stroke
      {U'\u00DF', {U"ss"}},  // sharp s
      {U'\u00E6', {U"ae"}},
      {U'\u00F8', {U"o"}},                        // o with stroke
      {U'\u0111', {U"d"}},                        // d with stroke
      {U'\u0151', {U"\u00F6", U"o"}},             // o with double acute: o with diaeresis first
      {U'\u0219', {U"\u015F", U"s"}},             // s with comma below: s with cedilla first
      {U'\u0105', {U"a"}},                        // a with ogonek
      {U'\u01D8', {U"\u00FC", U"\u00FA", U"u"}},  // u with diaeresis and acute
      {U'\u212B', {U"\u00C5", U"A"}},             // Angstrom sign: its canonical equivalent
      {U'\u00A0', {U" "}},                        // no-break space
      {U'\u201E', {U",,"}},
      {U'\u201C', {U"\""}},
      {U'\u2019', {U"'"}},
      {U'\u2026', {U"..."}},
      {U'\u2013', {U"-"}},
      {U'\u2014', {U"-"}},
      {U'\u00A9', {U"(C)"}},
      {U'\u00AB', {U"<<"}},
      {U'\u20AC', {U"EUR"}},
      {U'\u2122', {U"(TM)"}},
      {U'\u200B', {U""}},   // zero width space: dropped
      {U'\u4E2D', {}},      // a Chinese character has no form
      {U'\U0001F600', {}},  // nor has an emoji
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formsOf(c.character), c.forms) << static_cast<unsigned>(c.character);
  }
}

TEST(TransliterationTest, NearestFormIsTheFirstThePageHas) {
  EXPECT_EQ(nearestForm(U'\u0151', hasAlphabet), U"\u00F6");
  EXPECT_EQ(nearestForm(U'\u0151', [](char32_t c) { return c < 0x80; }), U"o");
  EXPECT_EQ(nearestForm(U'\u200B', hasAlphabet), U"");
  EXPECT_EQ(nearestForm(U'\u4E2D', hasAlphabet), std::nullopt);
  EXPECT_EQ(nearestForm(U'\u0151', [](char32_t) { return false; }), std::nullopt);
}

}  // namespace
}  // namespace tranko
