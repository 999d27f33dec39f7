#include "guess/page_guess.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "codepages/byte_charts.h"
#include "codepages/pages.h"
#include "codepages/utf8.h"
#include "guess/binary_signs.h"
#include "guess/character_kinds.h"
#include "guess/readings.h"
#include "guess/text_characters.h"
#include "tex/preamble.h"

namespace tranko::guess {
namespace {

using Score = std::int64_t;

constexpr Score bits(int n) {
  return Score{n} * kScoreScale;
}

// How far the best reading must score above every reading that differs from
// it, and how far one part of a text must favour another reading before the
// text counts as mixed. Measured on the held-out corpus: below these margins
// short samples are too often read wrong.
constexpr Score kConfidentMargin = bits(6);
// Readings that differ only in the case of letters (page 2 and page 5 read
// "ř" and "Ř", "ž" and "Ž" from the same bytes) differ where the case tells
// little, at the start of a line or a sentence, or not at all: there a
// smaller margin is as safe.
constexpr Score kCaseMargin = bits(3);
constexpr Score kSegmentMargin = bits(12);
// What part of the gain of reading segments in different languages a
// reading loses.
constexpr Score kLanguageSwitchShare = 2;
// What each letter of the one language alone costs a reading that holds
// more of the other's: a wrong page turns a Czech letter into a Slovak one
// wherever it stands, a text quotes the other language seldom.
constexpr Score kOtherAlphabetWeight = bits(12);
constexpr Score kMixedEvidence = bits(40);
// A text is scored in segments of whole lines holding at least this many bytes
// that the pages read differently (bytes above 127, and backslashes for TeX).
constexpr std::size_t kSegmentEvidence = 16;
// A byte order mark is evidence for UTF-8 of this weight.
constexpr Score kByteOrderMarkWeight = bits(24);
// A text with malformed UTF-8 in it is no UTF-8; when this many letters of
// the alphabet, and at least a quarter as many as there are malformed
// sequences, are UTF-8 all the same, its parts are in different pages.
constexpr std::size_t kMixedUtf8Letters = 4;
constexpr std::size_t kMalformedPerUtf8Letter = 4;
// Text in a byte page seldom happens to be well-formed UTF-8 beyond ASCII:
// in a text that is, each sequence is evidence for UTF-8 of this weight.
constexpr Score kUtf8SequenceWeight = bits(4);
// Two sequences arise by accident in about one short sample in five
// thousand (Mac CE's "ří" twice), three in none measured: well-formed UTF-8
// with this many is UTF-8, whatever it reads as.
constexpr std::size_t kUtf8Sequences = 3;
// A page reads a text right when no more than one in this many of its
// characters above ASCII is one that Czech or Slovak text does not use (a
// stray sign), and no more than one in the second many a letter of another
// alphabet: word lists hold foreign names ("Wiśniewska", "Łódź").
constexpr std::size_t kForeignShare = 50;
constexpr std::size_t kForeignLetterShare = 8;
// What each such character costs a reading beside its statistics: where two
// pages read a text alike but for it, the one that reads a letter wins.
constexpr Score kForeignWeight = bits(18);
// A short text with few characters above ASCII tells its language by little
// more than them: there the best reading must also read as Czech or Slovak
// text does, not merely with its characters, or a word of French or Polish
// read through a wrong page would name it. A longer text tells its language
// by its words of ASCII too, and is judged by its characters alone, whatever
// its words (a word list, patterns, identifiers, markup).
constexpr std::size_t kFewHighCharacters = 12;
// What a page ruled out scores: far below any reading, and far from overflow.
constexpr Score kRuledOut = std::numeric_limits<Score>::min() / 4;

// Which page names a group of pages that read the text alike.
constexpr std::array<std::uint8_t, kGuessedPageCount> kPreference = {
    kTeXPage,    kUtf8Page,      kIsoLatin2Page, kCp1250Page, kPcLatin2Page,
    kIbm852Page, kKamenickyPage, kKoi8Page,      kCorkPage,   kMacCePage};

// A byte page: without bytes above 127 its reading is the ASCII text itself.
constexpr std::uint8_t kPlainPage = kIsoLatin2Page;

constexpr std::uint64_t kHashStart = 0xCBF29CE484222325;  // FNV-1a
constexpr std::uint64_t kHashFactor = 0x100000001B3;

// A reading holds no more implausible characters above ASCII than one in
// this many: text in another language that a page reads wrong holds more
// (a French "à" read as "ŕ"), Czech or Slovak text about one in a thousand.
constexpr std::size_t kImplausibleShare = 8;
// Nor more bytes that are no character of the page than one in this many
// characters above ASCII: text in a page holds none of them, but a stray
// one in a long text does not hide its page.
constexpr std::size_t kNoCharacterShare = 200;

// The language models' tables with the languages side by side, so that one
// character's scores in every language lie together.
constexpr std::size_t kLanguageCount = kLanguageModels.size();
template <std::size_t N>
using ByLanguage = std::array<std::array<std::int16_t, kLanguageCount>, N>;
using ClassTable = std::array<ByLanguage<kClassCount>, kClassCount>;

constexpr ClassTable kPairScores = [] {
  ClassTable table{};
  for (std::size_t a = 0; a < kClassCount; ++a) {
    for (std::size_t b = 0; b < kClassCount; ++b) {
      for (std::size_t m = 0; m < kLanguageCount; ++m)
        table[a][b][m] = kLanguageModels[m].pairs[a][b];
    }
  }
  return table;
}();

constexpr ClassTable kUnseenTripleScores = [] {
  ClassTable table{};
  for (std::size_t a = 0; a < kClassCount; ++a) {
    for (std::size_t b = 0; b < kClassCount; ++b) {
      for (std::size_t m = 0; m < kLanguageCount; ++m) {
        table[a][b][m] = kLanguageModels[m].unseenTriples[a][b];
      }
    }
  }
  return table;
}();

constexpr ByLanguage<kTripleCount> kTripleScores = [] {
  ByLanguage<kTripleCount> table{};
  for (std::size_t i = 0; i < kTripleCount; ++i) {
    for (std::size_t m = 0; m < kLanguageCount; ++m) table[i][m] = kLanguageModels[m].triples[i];
  }
  return table;
}();

using CaseTable = std::array<std::array<ByLanguage<3>, kLetterClassCount>, kCaseContextCount>;
constexpr CaseTable kCaseScores = [] {
  CaseTable table{};
  for (std::size_t c = 0; c < kCaseContextCount; ++c) {
    for (std::size_t l = 0; l < kLetterClassCount; ++l) {
      for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t m = 0; m < kLanguageCount; ++m)
          table[c][l][k][m] = kLanguageModels[m].cases[c][l][k];
      }
    }
  }
  return table;
}();

constexpr std::array<std::int16_t, kLanguageCount> kNoCorrection{};

// The classes marked in kTripleClasses, as bits.
constexpr std::uint64_t kTripleClassBits = [] {
  static_assert(kClassCount <= 64);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kClassCount; ++i) bits |= std::uint64_t{kTripleClasses[i]} << i;
  return bits;
}();

// For each pair of classes, which classes follow it in the triples seen in
// training, as bits: a triple's place is then found by counting bits.
constexpr std::array<std::uint64_t, kClassCount* kClassCount> kTripleLastBits = [] {
  std::array<std::uint64_t, kClassCount * kClassCount> bits{};
  for (std::size_t context = 0; context < bits.size(); ++context) {
    for (std::size_t i = kTripleStarts[context]; i < kTripleStarts[context + 1]; ++i) {
      bits[context] |= std::uint64_t{1} << kTripleLasts[i];
    }
  }
  return bits;
}();

// Where the triple of classes a, b, c stands among the triples seen in
// training, or kTripleCount when it was not seen there.
std::size_t tripleIndex(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const std::size_t context = std::size_t{a} * kClassCount + b;
  const std::uint64_t bits = kTripleLastBits[context];
  if ((bits >> c & 1) == 0) return kTripleCount;
  return kTripleStarts[context] +
         static_cast<std::size_t>(std::popcount(bits & ((std::uint64_t{1} << c) - 1)));
}

// Whether the triple corrects the pair's score: where it holds a character
// class above ASCII, and no invalid byte.
// For each class, 1 when it is marked in kTripleClasses and 2 when it is the
// invalid byte's: the triple corrects the pair when the three together have
// the first and not the second.
constexpr std::array<std::uint8_t, kClassCount> kTripleFlags = [] {
  std::array<std::uint8_t, kClassCount> flags{};
  for (std::size_t i = 0; i < kClassCount; ++i) {
    flags[i] =
        static_cast<std::uint8_t>((kTripleClassBits >> i & 1) | (i == kInvalidClass ? 2 : 0));
  }
  return flags;
}();

bool correctsPair(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return (kTripleFlags[a] | kTripleFlags[b] | kTripleFlags[c]) == 1;
}

// The word models' tables with the languages side by side, padded to eight so
// that one character's scores in all of them are added at once.
constexpr std::size_t kWordModelCount = 8;
static_assert(kWordModels.size() <= kWordModelCount);
using WordScores = std::array<std::int32_t, kWordModelCount>;
constexpr auto kWordPairScores = [] {
  std::array<std::array<std::array<std::int16_t, kWordModelCount>, kClassCount>, kClassCount>
      table{};
  for (std::size_t a = 0; a < kClassCount; ++a) {
    for (std::size_t b = 0; b < kClassCount; ++b) {
      for (std::size_t m = 0; m < kWordModels.size(); ++m)
        table[a][b][m] = kWordModels[m].pairs[a][b];
    }
  }
  return table;
}();

using ToldScores = std::array<std::int16_t, kWordModelCount>;
constexpr ToldScores kNotToldScores{};
constexpr auto kToldCharacterScores = [] {
  std::array<ToldScores, kToldCharacters.size() + kToldClassCount> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t m = 0; m < kWordModels.size(); ++m) table[i][m] = kWordModels[m].characters[i];
  }
  return table;
}();

constexpr std::uint8_t kNotTold = 255;

// A word of another language holds at least this many letters, one of ASCII
// alone the second many (endings such as "eteme" read as Hungarian); the
// words already counted are remembered in a table of this many 64-bit words.
constexpr std::size_t kWordLetters = 4;
constexpr std::size_t kAsciiWordLetters = 6;
constexpr std::size_t kSeenWordWords = 64;

// The scores of a character within its class in each language, for the
// classes whose characters the models tell apart (foreign letters, signs).
const ToldScores& toldScores(char32_t c, std::uint8_t characterClass) {
  const std::uint8_t slot = kToldClassSlots[characterClass];
  if (slot == kNotTold) return kNotToldScores;
  const auto found = std::lower_bound(kToldCharacters.begin(), kToldCharacters.end(), c);
  return kToldCharacterScores[found != kToldCharacters.end() && *found == c
                                  ? static_cast<std::size_t>(found - kToldCharacters.begin())
                                  : kToldCharacters.size() + slot];
}

constexpr std::size_t kBaseLanguageIndex = [] {
  std::size_t m = 0;
  while (m < kWordModels.size() && kWordModels[m].language != kBaseLanguage) ++m;
  return m;
}();
static_assert(kBaseLanguageIndex >= kOurLanguageCount && kBaseLanguageIndex < kWordModels.size());

// The word models begin with the languages of the language models.
static_assert([] {
  for (std::size_t m = 0; m < kLanguageModels.size(); ++m) {
    if (kLanguageModels[m].language != kWordModels[m].language) return false;
  }
  return kLanguageModels.size() == kOurLanguageCount;
}());

// The words of a reading scored in each language of the word models, those
// with characters above ASCII, where pages differ, weighing more: which
// language the reading is in. Words end at ASCII blanks and line ends, so
// that every page's reading has the same words.
struct WordTally {
  WordScores totals{};       // the words with characters above ASCII, weighted
  WordScores asciiTotals{};  // the words of ASCII alone
  // The words that are words of a language: letters alone, enough of them,
  // and a word not counted before. A list of endings, single letters or
  // bracketed letter sets holds few, nor does it gain more by repeating the
  // same ones.
  WordScores wordTotals{};       // those with characters above ASCII
  WordScores asciiWordTotals{};  // those of ASCII alone
  WordScores word{};
  bool high = false;       // the word so far holds a character above ASCII
  bool letters = true;     // the word so far holds letters alone
  std::size_t length = 0;  // its characters so far
  std::uint64_t wordHash = kHashStart;
  std::array<std::uint64_t, kSeenWordWords> seen{};

  void take(std::uint8_t previous, std::uint8_t current, char32_t c, const ToldScores& told) {
    const auto& pairs = kWordPairScores[previous][current];
    for (std::size_t m = 0; m < kWordModelCount; ++m) word[m] += pairs[m] + told[m];
    if (c < 0x80 && kWordEnds[current]) {
      WordScores& into = high ? totals : asciiTotals;
      const std::int32_t weight = high ? kHighWordWeight : 1;
      for (std::size_t m = 0; m < kWordModelCount; ++m) into[m] += word[m] * weight;
      if (letters && length >= (high ? kWordLetters : kAsciiWordLetters)) {
        const std::size_t slot = wordHash % (kSeenWordWords * 64);
        std::uint64_t& bits = seen[slot / 64];
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        if ((bits & bit) == 0) {
          bits |= bit;
          WordScores& words = high ? wordTotals : asciiWordTotals;
          for (std::size_t m = 0; m < kWordModelCount; ++m) words[m] += word[m];
        }
      }
      word.fill(0);
      high = false;
      letters = true;
      length = 0;
      wordHash = kHashStart;
    } else {
      high |= c >= 0x80;
      letters &= current < kLetterClassCount;
      ++length;
      wordHash = (wordHash ^ c) * kHashFactor;
    }
  }

  // Such words' score in a language, those of ASCII alone by how much better
  // they read in it than in English, as above; and the best of them in Czech
  // or Slovak, and in another language.
  Score inWords(std::size_t m) const {
    return Score{wordTotals[m]} +
           std::max<Score>(0, Score{asciiWordTotals[m]} - asciiWordTotals[kBaseLanguageIndex]);
  }
  Score wordsOurs() const {
    Score best = std::numeric_limits<Score>::min();
    for (std::size_t m = 0; m < kOurLanguageCount; ++m) best = std::max(best, inWords(m));
    return best;
  }
  Score wordsOthers() const {
    Score best = std::numeric_limits<Score>::min();
    for (std::size_t m = kOurLanguageCount; m < kWordModels.size(); ++m) {
      if (m != kBaseLanguageIndex) best = std::max(best, inWords(m));
    }
    return best;
  }

  // The words' score in a language: the words of ASCII alone count by how
  // much better they read in it than in English, the words Czech files of
  // every kind borrow (a program's keywords and comments, the tags of affix
  // rules, markup), while those of French text are French.
  Score inLanguage(std::size_t m) const {
    return Score{totals[m]} +
           std::max<Score>(0, Score{asciiTotals[m]} - asciiTotals[kBaseLanguageIndex]);
  }
  Score ours() const {
    Score best = std::numeric_limits<Score>::min();
    for (std::size_t m = 0; m < kOurLanguageCount; ++m) best = std::max(best, inLanguage(m));
    return best;
  }
  // The same with the words of ASCII counted as they are, English among the
  // other languages: how a short text, of a few words, tells its language.
  Score plainOurs() const {
    Score best = std::numeric_limits<Score>::min();
    for (std::size_t m = 0; m < kOurLanguageCount; ++m)
      best = std::max<Score>(best, Score{totals[m]} + asciiTotals[m]);
    return best;
  }
  Score plainOthers() const {
    Score best = std::numeric_limits<Score>::min();
    for (std::size_t m = kOurLanguageCount; m < kWordModels.size(); ++m)
      best = std::max<Score>(best, Score{totals[m]} + asciiTotals[m]);
    return best;
  }
  // English, whose letters are all ASCII, is the measure and no other
  // language here: no page reads it wrong.
  Score others() const {
    Score best = std::numeric_limits<Score>::min();
    for (std::size_t m = kOurLanguageCount; m < kWordModels.size(); ++m) {
      if (m != kBaseLanguageIndex) best = std::max(best, inLanguage(m));
    }
    return best;
  }
};

// One candidate page's reading of the text so far.
struct Reading {
  using LanguageScores = std::array<Score, kLanguageCount>;
  LanguageScores scores{};  // in each language
  // The characters above ASCII, which the pages read differently: the sum of
  // their scores (the pairs and triples each stands in, and its case), how
  // many of them score below what Czech or Slovak text seldom does, in each
  // language, and how many there are.
  LanguageScores highScores{};
  std::array<std::size_t, kLanguageCount> implausible{};
  std::size_t highCount = 0;
  std::size_t noCharacters = 0;    // bytes that are no character of the page, or a C1 control
  std::size_t foreign = 0;         // characters above ASCII that Czech or Slovak text does not use
  std::size_t foreignLetters = 0;  // those that are letters of another alphabet
  bool signAfterLetter = false;    // the last character is a sign that stands after a letter
  // Letters of one of the languages alone: ě, ř, ů and ľ, ĺ, ŕ, ô, ä.
  std::size_t czechOnly = 0;
  std::size_t slovakOnly = 0;
  char32_t lastCharacter = 0;
  std::size_t sameInARow = 0;  // how many times the last character above ASCII stands in a row
  // The same with each segment of lines counted in the language its
  // characters read best in: a letter that quotes Slovak in Czech text is
  // plausible in neither language alone. Taken at the end of every segment.
  Score segmentedScore = 0;
  std::size_t segmentedImplausible = 0;
  LanguageScores segmentStartScores{};
  std::array<std::size_t, kLanguageCount> segmentStartImplausible{};
  // The scores so far of the last character and of the one before it, when
  // they are above ASCII: the triples of the next two characters count too.
  LanguageScores pendingLast{};
  LanguageScores pendingBefore{};
  bool lastHigh = false;
  bool beforeHigh = false;
  std::uint8_t previousClass = kSpaceClass;
  std::uint8_t classBefore = kSpaceClass;  // the one before the previous character
  std::uint8_t caseContext = 0;            // the start of the text
  WordTally words;
  // A hash of the reading with the case of letters folded away: each
  // letter's class above every character, every other character itself.
  std::uint64_t foldedHash = kHashStart;

  // With `kLight`, only what the verdict still asks of a reading that can be
  // no answer: its scores, its hash and what it reads wrong, for the
  // segments, not its words, its case-folded hash or its characters' scores.
  template <bool kLight>
  void take(char32_t c) {
    const std::uint8_t packed = c == kNoCharacter ? kInvalidKind : packedKind(c);
    const Kind kind = unpackKind(packed);
    const bool high = c >= 0x80;
    const bool corrected = correctsPair(classBefore, previousClass, kind.characterClass);
    const std::size_t triple =
        corrected ? tripleIndex(classBefore, previousClass, kind.characterClass) : kTripleCount;
    const auto& pairs = kPairScores[previousClass][kind.characterClass];
    const auto& corrections = !corrected ? kNoCorrection
                              : triple == kTripleCount
                                  ? kUnseenTripleScores[classBefore][previousClass]
                                  : kTripleScores[triple];
    const auto& cases = kind.letterCase != 0
                            ? kCaseScores[caseContext][kind.characterClass][kind.letterCase]
                            : kNoCorrection;
    const ToldScores& told = toldScores(c, kind.characterClass);
    for (std::size_t m = 0; m < kLanguageCount; ++m) {
      const Score pair = pairs[m];
      const Score correction = corrections[m];
      const Score own = cases[m] + told[m];  // its case, and its score within its class
      scores[m] += pair + correction + own;
      if constexpr (!kLight) {
        if (beforeHigh) settle(m, pendingBefore[m] + correction);
        if (lastHigh) pendingBefore[m] = pendingLast[m] + pair + correction;
        if (high) pendingLast[m] = pair + correction + own;
      }
    }
    if constexpr (!kLight) words.take(previousClass, kind.characterClass, c, told);
    beforeHigh = lastHigh;
    lastHigh = high;
    highCount += high;
    noCharacters += kind.characterClass == kInvalidClass;
    const bool letter = kind.characterClass < kLetterClassCount;
    if (high && letter) {
      czechOnly += c == U'ě' || c == U'Ě' || c == U'ř' || c == U'Ř' || c == U'ů' || c == U'Ů';
      slovakOnly += c == U'ľ' || c == U'Ľ' || c == U'ĺ' || c == U'Ĺ' || c == U'ŕ' || c == U'Ŕ' ||
                    c == U'ô' || c == U'Ô' || c == U'ä' || c == U'Ä';
    }
    if (high) {
      // No word repeats a letter or sign above ASCII thrice: a rule of box
      // drawing reads so in a page that reads its bytes as letters. Spaces,
      // dashes and dots may stand in a row.
      sameInARow = c == lastCharacter ? sameInARow + 1 : 1;
      foreign +=
          sameInARow >= 3 && !joinsLetters(kind, c) && kind.characterClass != kTypographicClass;
      const bool textCharacter = isTextCharacter(kind, c);
      const bool foreignLetter = kind.characterClass == kForeignLetterClass;
      foreignLetters += foreignLetter;
      foreign += (!textCharacter && !foreignLetter) || (letter && signAfterLetter);
      signAfterLetter =
          textCharacter && !letter && previousClass < kLetterClassCount && !joinsLetters(kind, c);
    } else if (signAfterLetter) {
      foreign += letter;
      signAfterLetter = false;
    }
    lastCharacter = c;
    if constexpr (!kLight) {
      const char32_t folded = kind.letterCase != 0 ? 0x110000 + kind.characterClass : c;
      foldedHash = (foldedHash ^ folded) * kHashFactor;
    }
    classBefore = previousClass;
    previousClass = kind.characterClass;
    caseContext = kNextCaseContext[caseContext][packed];
  }

  // What reading a stretch of ASCII characters does to the scores of a
  // reading whose last two characters are ASCII too: every byte page reads
  // ASCII alike (and UTF-8 too, but where a mark follows), and from there on
  // the stretch's scores depend only on the case context it starts in, so
  // one page's reading of it serves every other page's that starts it in the
  // same context. The characters' words and folded hash are no part of it.
  struct AsciiEffect {
    std::size_t segment = 0;  // the number of the segment it was read in, from 1 on
    LanguageScores scores{};
    std::size_t noCharacters = 0;
    std::size_t foreign = 0;
    std::uint8_t caseContext = 0;
    std::uint8_t previousClass = 0;
    std::uint8_t classBefore = 0;
    char32_t lastCharacter = 0;
  };
  using AsciiEffects = std::array<AsciiEffect, kCaseContextCount>;
  void apply(const AsciiEffect& effect) {
    for (std::size_t m = 0; m < kLanguageCount; ++m) scores[m] += effect.scores[m];
    noCharacters += effect.noCharacters;
    foreign += effect.foreign;
    caseContext = effect.caseContext;
    previousClass = effect.previousClass;
    classBefore = effect.classBefore;
    lastCharacter = effect.lastCharacter;
  }

  void record(AsciiEffect& effect, std::size_t segment, const LanguageScores& scoresBefore,
              std::size_t noCharactersBefore, std::size_t foreignBefore) const {
    for (std::size_t m = 0; m < kLanguageCount; ++m) effect.scores[m] = scores[m] - scoresBefore[m];
    effect.noCharacters = noCharacters - noCharactersBefore;
    effect.foreign = foreign - foreignBefore;
    effect.caseContext = caseContext;
    effect.previousClass = previousClass;
    effect.classBefore = classBefore;
    effect.lastCharacter = lastCharacter;
    effect.segment = segment;
  }

  void takeLightAscii(std::span<const char32_t> stretch, std::size_t segment,
                      AsciiEffects& effects) {
    AsciiEffect& effect = effects[caseContext];
    if (effect.segment == segment) {
      apply(effect);
      return;
    }
    const LanguageScores scoresBefore = scores;
    const std::size_t noCharactersBefore = noCharacters;
    const std::size_t foreignBefore = foreign;
    for (const char32_t c : stretch) take<true>(c);
    record(effect, segment, scoresBefore, noCharactersBefore, foreignBefore);
  }

  // The same for any reading: a full one also counts the stretch's words and
  // folded hash, which its earlier characters bear on.
  template <bool kLight>
  void takeAscii(std::span<const char32_t> stretch, std::size_t segment, AsciiEffects& effects) {
    if constexpr (!kLight) {
      std::uint8_t previous = previousClass;
      for (const char32_t c : stretch) {
        const Kind kind = characterKind(c);
        words.take(previous, kind.characterClass, c, toldScores(c, kind.characterClass));
        const char32_t folded = kind.letterCase != 0 ? 0x110000 + kind.characterClass : c;
        foldedHash = (foldedHash ^ folded) * kHashFactor;
        previous = kind.characterClass;
      }
    }
    takeLightAscii(stretch, segment, effects);
  }

  // Counts the last characters above ASCII, which fewer than two characters follow.
  void finish() {
    for (std::size_t m = 0; m < kLanguageModels.size(); ++m) {
      if (beforeHigh) settle(m, pendingBefore[m]);
      if (lastHigh) settle(m, pendingLast[m]);
    }
    beforeHigh = lastHigh = false;
    words.take(previousClass, kLineEndClass, U'\n', kNotToldScores);
  }

  // Ends a segment: its characters count in the language they read best in.
  void endSegment() {
    std::size_t best = 0;
    for (std::size_t m = 1; m < kLanguageCount; ++m) {
      if (highScores[m] - segmentStartScores[m] > highScores[best] - segmentStartScores[best]) {
        best = m;
      }
    }
    segmentedScore += highScores[best] - segmentStartScores[best];
    segmentedImplausible += implausible[best] - segmentStartImplausible[best];
    segmentStartScores = highScores;
    segmentStartImplausible = implausible;
  }

  // Whether the characters above ASCII are those Czech or Slovak text uses.
  bool readsRight() const {
    return foreign * kForeignShare <= highCount &&
           foreignLetters * kForeignLetterShare <= highCount;
  }

  // Whether the characters above ASCII read as Czech or Slovak text does: in
  // one of the languages, or segment by segment in either.
  bool plausible() const {
    if (highCount == 0) return true;
    if (noCharacters * kNoCharacterShare > highCount) return false;
    const std::size_t group =
        std::min<std::size_t>(std::bit_width(highCount), kPlausibleHighScores.size() - 1);
    const Score floor = Score{kPlausibleHighScores[group]} * static_cast<Score>(highCount);
    const auto passes = [&](Score score, std::size_t low) {
      return score >= floor && low * kImplausibleShare <= highCount;
    };
    for (std::size_t m = 0; m < kLanguageModels.size(); ++m) {
      if (passes(highScores[m], implausible[m])) return true;
    }
    return passes(segmentedScore, segmentedImplausible);
  }

 private:
  void settle(std::size_t m, Score score) {
    highScores[m] += score;
    implausible[m] += score < kPlausibleCharacterScore;
  }
};

// Reads a segment through a byte page: where a stretch of ASCII bytes reads
// alike in every page, one page's scores of it serve the others'.
template <bool kLight>
void readBytePage(Reading& reading, std::span<const std::uint8_t> segment,
                  std::span<const char32_t> characters, std::span<const std::size_t> asciiEnds,
                  std::size_t segmentNumber, std::span<Reading::AsciiEffects> asciiEffects) {
  std::size_t stretch = 0;
  for (std::size_t i = 0; i < characters.size();) {
    if (segment[i] >= 0x80) {
      reading.take<kLight>(characters[i++]);
      continue;
    }
    const std::size_t end = asciiEnds[stretch];
    // The first two characters set the classes the rest starts from;
    // the last is read alone, as UTF-8 may join it to a mark.
    for (const std::size_t first = std::min(i + 2, end - 1); i < first; ++i)
      reading.take<kLight>(characters[i]);
    if (i < end - 1) {
      reading.takeAscii<kLight>(characters.subspan(i, end - 1 - i), segmentNumber,
                                asciiEffects[stretch]);
      i = end - 1;
    }
    reading.take<kLight>(characters[i++]);
    ++stretch;
  }
}

using PageScores = std::array<Score, kGuessedPageCount>;
using PageHashes = std::array<std::uint64_t, kGuessedPageCount>;

std::uint8_t bestOf(const PageScores& scores) {
  std::uint8_t best = kPreference.front();
  for (const std::uint8_t page : kPreference) {
    if (scores[page] > scores[best]) best = page;
  }
  return best;
}

bool isEvidence(std::uint8_t b) {
  return b >= 0x80 || b == '\\';
}

// The segments of the text: whole lines, each with enough evidence, the last
// one with what is left.
template <typename Visit>
void forEachSegment(std::span<const std::uint8_t> text, Visit&& visit) {
  std::size_t start = 0;
  std::size_t evidence = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    evidence += isEvidence(text[i]);
    if (text[i] == '\n' && evidence >= kSegmentEvidence) {
      visit(text.subspan(start, i + 1 - start));
      start = i + 1;
      evidence = 0;
    }
  }
  visit(text.subspan(start));
}

// What the readings of a text in every page say.
struct Evidence {
  PageScores totals{};        // each segment counted in the language it reads best in
  PageHashes hashes{};        // of each reading's characters: equal readings, equal hashes
  PageHashes foldedHashes{};  // the same with the case of letters folded away
  // How far each page's reading falls behind in the segments that a reading
  // other than its own wins with confidence.
  PageScores lost{};
  std::array<bool, kGuessedPageCount> plausible{};
  std::array<bool, kGuessedPageCount> readsRight{};
  std::array<std::size_t, kGuessedPageCount> highCount{};
  std::array<std::size_t, kGuessedPageCount> foreignLetters{};
  std::array<std::size_t, kGuessedPageCount> foreign{};
  std::array<bool, kGuessedPageCount> readsAsText{};  // in some alphabet
  // The words of each page's reading in Czech or Slovak and in the other
  // language they read best in.
  PageScores ourWords{};
  PageScores otherWords{};
  // How much better the reading's words of letters read in the other
  // language than in Czech or Slovak.
  PageScores wordsLead{};
  bool high = false;              // a byte above 127 occurs
  std::size_t malformedUtf8 = 0;  // bytes that are no UTF-8
  std::size_t utf8Letters = 0;    // letters of the alphabet above ASCII in UTF-8
  std::size_t utf8Sequences = 0;  // characters above ASCII in UTF-8
};

// What the text's reading as UTF-8 holds.
struct Utf8Counts {
  std::size_t malformed = 0;  // bytes that are no UTF-8
  std::size_t letters = 0;    // letters of the alphabet above ASCII
  std::size_t sequences = 0;  // characters above ASCII
};

Utf8Counts countUtf8(std::span<const std::uint8_t> text, ReadingBuffers& buffers) {
  Utf8Counts counts;
  readAs(kUtf8Page, text, buffers);
  for (const char32_t c : buffers.characters) {
    if (c == kNoCharacter) {
      ++counts.malformed;
    } else if (c >= 0x80) {
      ++counts.sequences;
      counts.letters += characterKind(c).characterClass < kLetterClassCount;
    }
  }
  return counts;
}

// Whether a text with malformed UTF-8 holds enough UTF-8 letters all the same
// that its parts are in different pages.
bool mixedUtf8(const Utf8Counts& counts) {
  return counts.malformed != 0 && counts.letters >= kMixedUtf8Letters &&
         counts.letters * kMalformedPerUtf8Letter >= counts.malformed;
}

Evidence weigh(std::span<const std::uint8_t> text, const Utf8Counts& utf8,
               ReadingBuffers& buffers) {
  Evidence evidence;
  evidence.malformedUtf8 = utf8.malformed;
  evidence.utf8Letters = utf8.letters;
  evidence.utf8Sequences = utf8.sequences;
  evidence.hashes.fill(kHashStart);
  std::array<Reading, kGuessedPageCount> readings;
  // A reading that cannot be the answer is read light: UTF-8 with malformed
  // sequences, and in a longer text, where such a reading is no witness of
  // another language either, a byte page once it reads more characters wrong
  // than the text's bytes above 127 allow (each is one character there).
  const bool longer = text.size() >= kShortText;
  std::array<bool, kGuessedPageCount> light{};
  light[kUtf8Page] = utf8.malformed != 0;
  const auto highBytes = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](std::uint8_t b) { return b >= 0x80; }));
  // What each byte reads as in each byte page.
  std::array<std::array<char32_t, 256>, kLastBytePage - kFirstPage + 1> byteCharacters;
  for (std::uint8_t page = kFirstPage; page <= kLastBytePage; ++page) {
    auto& characters = byteCharacters[page - kFirstPage];
    for (std::size_t b = 0; b < 0x80; ++b) characters[b] = static_cast<char32_t>(b);
    for (std::size_t b = 0x80; b < 0x100; ++b) {
      const char32_t c = chartOf(page)[b - 0x80];
      characters[b] = c == 0 ? kNoCharacter : c;
    }
  }
  // How many characters above ASCII a page's whole reading holds: one for
  // each byte above 127 in a byte page; TeX's is read once to count them,
  // as few as the text's accent commands and bytes above 127 make it.
  std::size_t texHigh = 0;
  bool texCounted = false;
  const auto readHigh = [&](std::uint8_t page) {
    if (page != kTeXPage) return highBytes;
    if (!texCounted) {
      forEachSegment(text, [&](std::span<const std::uint8_t> segment) {
        readAs(kTeXPage, segment, buffers);
        texHigh += static_cast<std::size_t>(std::count_if(buffers.characters.begin(),
                                                          buffers.characters.end(),
                                                          [](char32_t c) { return c >= 0x80; }));
      });
      texCounted = true;
    }
    return texHigh;
  };
  // Where each stretch of ASCII bytes in the segment ends, and what each
  // does to the readings' scores.
  std::vector<std::size_t> asciiEnds;
  std::vector<Reading::AsciiEffects> asciiEffects;
  std::size_t segmentNumber = 0;
  forEachSegment(text, [&](std::span<const std::uint8_t> segment) {
    asciiEnds.clear();
    for (std::size_t i = 0; i < segment.size();) {
      if (segment[i] >= 0x80) {
        ++i;
        continue;
      }
      while (i < segment.size() && segment[i] < 0x80) ++i;
      asciiEnds.push_back(i);
    }
    // What earlier segments left there is told apart by their numbers.
    ++segmentNumber;
    if (asciiEffects.size() < asciiEnds.size()) asciiEffects.resize(asciiEnds.size());
    PageScores gained;
    PageHashes hashes;
    std::array<bool, kGuessedPageCount> right{};
    for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
      Reading& reading = readings[page];
      const auto before = reading.scores;
      const std::size_t foreignBefore = reading.foreign + reading.foreignLetters;
      if (isBytePage(page)) {
        // One character for each byte, straight from the page's chart.
        const auto& chart = byteCharacters[page - kFirstPage];
        buffers.characters.resize(segment.size());
        for (std::size_t i = 0; i < segment.size(); ++i) buffers.characters[i] = chart[segment[i]];
      } else {
        readAs(page, segment, buffers);
      }
      hashes[page] = kHashStart;
      for (const char32_t c : buffers.characters) hashes[page] = (hashes[page] ^ c) * kHashFactor;
      const bool wasLight = light[page];
      if (isBytePage(page)) {
        if (light[page]) {
          readBytePage<true>(reading, segment, buffers.characters, asciiEnds, segmentNumber,
                             asciiEffects);
        } else {
          readBytePage<false>(reading, segment, buffers.characters, asciiEnds, segmentNumber,
                              asciiEffects);
        }
      } else if (light[page] && page == kUtf8Page) {
        // The same in UTF-8, where every ASCII byte but the last of a stretch
        // reads as itself; the others' characters may span several bytes.
        const std::span<const char32_t> characters(buffers.characters);
        std::size_t stretch = 0;
        std::size_t b = 0;  // where the character read next starts in the segment
        for (std::size_t i = 0; i < characters.size();) {
          if (segment[b] >= 0x80) {
            reading.take<true>(characters[i++]);
            b +=
                std::max<std::size_t>(1, decodeUtf8(segment.data() + b, segment.size() - b).length);
            continue;
          }
          const std::size_t end = asciiEnds[stretch];
          for (const std::size_t first = std::min(b + 2, end - 1); b < first; ++b)
            reading.take<true>(characters[i++]);
          if (b < end - 1) {
            reading.takeLightAscii(characters.subspan(i, end - 1 - b), segmentNumber,
                                   asciiEffects[stretch]);
            i += end - 1 - b;
            b = end - 1;
          }
          const char32_t last = characters[i++];
          reading.take<true>(last);
          b += last < 0x80 ? 1
                           : 1 + decodeUtf8(segment.data() + b + 1, segment.size() - b - 1).length;
          ++stretch;
        }
      } else if (light[page]) {
        for (const char32_t c : buffers.characters) reading.take<true>(c);
      } else {
        for (const char32_t c : buffers.characters) reading.take<false>(c);
      }
      if (!wasLight) {
        light[page] = longer && (isBytePage(page) || page == kTeXPage) &&
                      reading.foreign * kForeignShare > readHigh(page);
      }
      // The whole reading's hash is that of its segments' hashes.
      evidence.hashes[page] = (evidence.hashes[page] ^ hashes[page]) * kHashFactor;
      gained[page] = std::numeric_limits<Score>::min();
      for (std::size_t m = 0; m < kLanguageModels.size(); ++m) {
        gained[page] = std::max(gained[page], reading.scores[m] - before[m]);
      }
      evidence.totals[page] += gained[page];
      right[page] = reading.foreign + reading.foreignLetters == foreignBefore;
      reading.endSegment();
    }
    for (const std::uint8_t b : segment) evidence.high |= b >= 0x80;
    const std::uint8_t winner = bestOf(gained);
    for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
      if (hashes[page] != hashes[winner] && gained[winner] - gained[page] < kSegmentMargin) return;
    }
    // A segment that the winner reads right counts against the pages that
    // read it wrong: one that reads it right as well has only read it worse.
    if (!right[winner]) return;
    for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
      if (hashes[page] != hashes[winner] && !right[page])
        evidence.lost[page] += gained[winner] - gained[page];
    }
  });
  for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
    readings[page].finish();
    readings[page].endSegment();
    // A reading whose segments read best in different languages loses part
    // of what the change of language gained it: a Czech text that quotes
    // Slovak does so seldom, but a wrong page that turns one Czech letter
    // into a Slovak one switches wherever the letter stands.
    const Score whole =
        *std::max_element(readings[page].scores.begin(), readings[page].scores.end());
    evidence.totals[page] -= (evidence.totals[page] - whole) / kLanguageSwitchShare;
    evidence.totals[page] -=
        kOtherAlphabetWeight *
        static_cast<Score>(std::min(readings[page].czechOnly, readings[page].slovakOnly));
    evidence.plausible[page] = readings[page].plausible();
    evidence.readsRight[page] = readings[page].readsRight();
    evidence.highCount[page] = readings[page].highCount;
    evidence.foreignLetters[page] = readings[page].foreignLetters;
    evidence.foreign[page] = readings[page].foreign;
    evidence.readsAsText[page] = readings[page].foreign * kForeignShare <= readings[page].highCount;
    evidence.foldedHashes[page] = readings[page].foldedHash;
    evidence.ourWords[page] = readings[page].words.ours();
    evidence.otherWords[page] = readings[page].words.others();
    evidence.wordsLead[page] =
        readings[page].words.wordsOthers() - readings[page].words.wordsOurs();
    if (text.size() < kShortText) {
      evidence.ourWords[page] = readings[page].words.plainOurs();
      evidence.otherWords[page] = readings[page].words.plainOthers();
    }
  }
  return evidence;
}

// The beginning of a longer text up to its last line end (or its last space):
// every page then reads it whole, and none leaves out a character or a TeX
// command that the end of what was read happens to cut short.
std::span<const std::uint8_t> wholeLines(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t end : {std::uint8_t{'\n'}, std::uint8_t{' '}}) {
    for (std::size_t i = bytes.size(); i > 0; --i) {
      if (bytes[i - 1] == end) return bytes.first(i);
    }
  }
  return bytes;
}

}  // namespace

Guess guessPage(std::span<const std::uint8_t> bytes, bool complete) {
  if (looksBinary(bytes)) return {Verdict::Binary};
  if (!complete) bytes = wholeLines(bytes);
  const auto preambleEnd = findPreambleEnd(bytes);
  if (preambleEnd) bytes = bytes.subspan(*preambleEnd);
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool byteOrderMark = head.starts_with(kByteOrderMark);
  if (byteOrderMark) bytes = bytes.subspan(kByteOrderMark.size());

  // UTF-8 is told by its form alone: valid with enough sequences, or mixed.
  ReadingBuffers buffers;
  const Utf8Counts utf8 = countUtf8(bytes, buffers);
  if (utf8.malformed == 0 && utf8.sequences >= kUtf8Sequences) return {Verdict::Page, kUtf8Page};
  if (mixedUtf8(utf8)) return {Verdict::Mixed};
  Evidence evidence = weigh(bytes, utf8, buffers);
  if (byteOrderMark) {
    // Only UTF-8 reads the mark as a mark, so its reading differs from all others.
    constexpr std::uint64_t kMarkRead = 0xFEFF;
    evidence.totals[kUtf8Page] += kByteOrderMarkWeight;
    evidence.hashes[kUtf8Page] = (evidence.hashes[kUtf8Page] ^ kMarkRead) * kHashFactor;
    evidence.high = true;
  }
  // A preamble of TeX definitions heads only TeX text.
  if (preambleEnd && !evidence.high) return {Verdict::Page, kTeXPage};
  if (evidence.malformedUtf8 != 0) {
    evidence.totals[kUtf8Page] = kRuledOut;
  } else {
    evidence.totals[kUtf8Page] += kUtf8SequenceWeight * static_cast<Score>(evidence.utf8Sequences);
  }
  // Whether the words read better in another language is asked of every
  // page's reading, those that read a foreign text's letters right above all.
  // Without bytes above 127 only TeX reads letters above ASCII: the byte
  // pages' readings of its accent commands are no words of any language.
  // A longer text counts as another language only where that reading holds
  // a letter of another alphabet and reads as text otherwise: Czech word
  // lists and sources whose endings or single letters look Hungarian or
  // French hold none, and a wrong page's reading of them holds signs too.
  const bool longer = bytes.size() >= kShortText;
  Score otherWords = std::numeric_limits<Score>::min();
  for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
    if (evidence.totals[page] != kRuledOut && (evidence.high || page == kTeXPage) &&
        (!longer || (evidence.foreignLetters[page] > 0 && evidence.readsAsText[page] &&
                     evidence.wordsLead[page] > kOtherLanguageMargin)))
      otherWords = std::max(otherWords, evidence.otherWords[page]);
  }
  // Only the pages that read the text as characters Czech or Slovak text
  // uses are candidates. When none does, the text is mixed if the best
  // reading reads stretches of it wrong that another page reads right, and
  // names no page otherwise.
  for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
    if (evidence.totals[page] != kRuledOut)
      evidence.totals[page] -= kForeignWeight * static_cast<Score>(evidence.foreign[page]);
  }
  const std::uint8_t bestOfAll = bestOf(evidence.totals);
  bool anyReadsRight = false;
  for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
    if (!evidence.readsRight[page]) evidence.totals[page] = kRuledOut;
    anyReadsRight |= evidence.totals[page] != kRuledOut;
  }
  if (!anyReadsRight) {
    return {evidence.lost[bestOfAll] >= kMixedEvidence ? Verdict::Mixed : Verdict::Unknown};
  }

  // The best reading, named by the first page in the order of preference
  // that reads the text alike.
  const std::uint64_t bestHash = evidence.hashes[bestOf(evidence.totals)];
  std::uint8_t best = 0;
  for (const std::uint8_t page : kPreference) {
    if (evidence.hashes[page] == bestHash && evidence.totals[page] != kRuledOut) {
      best = page;
      break;
    }
  }
  if (evidence.lost[best] >= kMixedEvidence) return {Verdict::Mixed};
  for (std::uint8_t page = 0; page < kGuessedPageCount; ++page) {
    if (evidence.hashes[page] != bestHash && evidence.totals[page] != kRuledOut &&
        evidence.totals[best] - evidence.totals[page] <
            (evidence.foldedHashes[page] == evidence.foldedHashes[best] ? kCaseMargin
                                                                        : kConfidentMargin)) {
      return {Verdict::Unknown};
    }
  }
  if (!evidence.high) {
    // Without TeX accent commands every page reads the text alike; with
    // them it is TeX, unless it reads better as plain text, which no page
    // would then tell apart.
    if (evidence.hashes[kTeXPage] == evidence.hashes[kPlainPage]) return {Verdict::Ascii};
    if (best != kTeXPage) return {Verdict::Unknown};
  }
  if (bytes.size() < kShortText && evidence.highCount[best] < kFewHighCharacters &&
      !evidence.plausible[best])
    return {Verdict::Unknown};
  // Text that reads better in another language, in any page, than in Czech or
  // Slovak in the best page names none: the best of the pages that know no
  // such language would read it wrong.
  const Score margin =
      bytes.size() < kShortText ? kShortTextOtherLanguageMargin : kOtherLanguageMargin;
  if (otherWords - evidence.ourWords[best] > margin) return {Verdict::Unknown};
  return {Verdict::Page, best};
}

std::string_view guessName(const Guess& guess) {
  switch (guess.verdict) {
    case Verdict::Page:
      return kPageNames[guess.page].names.front();
    case Verdict::Ascii:
      return "ascii";
    case Verdict::Mixed:
      return "mixed";
    case Verdict::Binary:
      return "binary";
    case Verdict::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace tranko::guess
