#include "guess/repair_marks.h"

#include <algorithm>
#include <array>

#include "codepages/letters.h"

namespace tranko::guess {
namespace {

// Signs that Czech and Slovak text uses beside its letters.
constexpr std::array<char32_t, 22> kCommonSigns = {
    0x00A0, 0x00A7, 0x00A9, 0x00AB, 0x00AE, 0x00B0, 0x00B1, 0x00B7, 0x00BB, 0x00D7, 0x00F7,
    0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC,
};
// Letters of the neighbouring languages that Czech text quotes (the alphabet
// has the umlauts for German names): no sign of a misreading, but rare.
constexpr std::array<char32_t, 6> kQuotedLetters = {0x00D6, 0x00DC, 0x00DF, 0x00F6, 0x00FC, 0x00E0};

constexpr bool among(std::span<const char32_t> set, char32_t c) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

const Letter* alphabetLetter(char32_t c) {
  for (const Letter& letter : kLetters) {
    if (letter.unicode == c) return &letter;
  }
  return nullptr;
}

bool isAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSmallLetter(char32_t c) {
  if (c >= 'a' && c <= 'z') return true;
  const Letter* letter = alphabetLetter(c);
  return letter != nullptr && !isCapital(*letter);
}

// A character that belongs to a word: a letter, or anything above ASCII
// that is none of the common signs (a misread letter is mostly such).
bool inWord(char32_t c) {
  return isAsciiLetter(c) || (c >= 0x80 && !among(kCommonSigns, c));
}

constexpr bool isSoftConsonant(char32_t c) {
  return c == 0x010F || c == 0x0165 || c == 0x0148 || c == 0x013E;  // ď ť ň ľ
}

constexpr bool isFrontVowel(char32_t c) {
  return c == 'e' || c == 'i' || c == 0x00E9 || c == 0x00ED;  // e i é í
}

}  // namespace

ReadingMarks marksOf(std::span<const char32_t> characters) {
  ReadingMarks marks;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    if (c < 0x80) continue;
    ++marks.above;
    if (among(kQuotedLetters, c)) {
      ++marks.quoted;
    } else if (const Letter* letter = alphabetLetter(c)) {
      ++marks.letters;
      // A capital after a small letter: a small one read in a page that has
      // the capital at its byte.
      // So is one between a letter and a small letter.
      const bool afterSmall = i > 0 && isSmallLetter(characters[i - 1]);
      const bool withinWord = i > 0 && i + 1 < characters.size() && inWord(characters[i - 1]) &&
                              isSmallLetter(characters[i + 1]);
      if (isCapital(*letter) && (afterSmall || withinWord)) ++marks.odd;
      // Neither language writes d, t, n or l with caron before e or i: dě,
      // ti, le stand for them. Such a pair is mostly z with caron read as l
      // with caron.
      if (i + 1 < characters.size() && isSoftConsonant(c) && isFrontVowel(characters[i + 1])) {
        ++marks.odd;
      }
    } else if (among(kCommonSigns, c)) {
      // A sign within a word is a letter read in the wrong page; so are the
      // quotes »« that Czech opens with », each on the wrong side of a word,
      // and a copyright sign that a word follows.
      const bool before = i > 0 && inWord(characters[i - 1]);
      const bool after = i + 1 < characters.size() && inWord(characters[i + 1]);
      if (before && after && c != 0x2019 && c != 0x2013) {
        ++marks.odd;
      } else if ((c == 0x00BB && before) || ((c == 0x00AB || c == 0x00A9) && after)) {
        ++marks.odd;
      }
    } else {
      ++marks.odd;
    }
  }
  return marks;
}

}  // namespace tranko::guess
