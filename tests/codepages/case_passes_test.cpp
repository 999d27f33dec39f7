/*
 * Checks the upper, lower and alphabet tables entry by entry, then applyPasses, which chains the
 * chosen ones over a single code. The tables are indexed by internal code, where the accented
 * letters lie between kFirstLetter and kLastLetter and ASCII keeps its own values.
 */
#include "codepages/case_passes.h"

#include <gtest/gtest.h>

#include <string>

namespace tranko {
namespace {

TEST(CasePassesTest, UpperAndLowerAreInverseOnTheTwentyTwoPairs) {
  int pairs = 0;
  for (int code = kFirstLetter; code <= kLastLetter; ++code) {
    const int upper = kUpperTable[code];
    const int lower = kLowerTable[code];
    EXPECT_TRUE(isLetterCode(upper) && isLetterCode(lower)) << code;
    EXPECT_NE(upper, lower) << code;
    EXPECT_TRUE(upper == code || lower == code) << code;
    EXPECT_EQ(kLowerTable[upper], lower) << code;
    EXPECT_EQ(kUpperTable[lower], upper) << code;
    // True only for the capital of a pair, so each pair is counted once.
    pairs += upper == code;
  }
  EXPECT_EQ(pairs, 22);
  for (int c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(kUpperTable[c], c - 'a' + 'A');
    EXPECT_EQ(kLowerTable[c - 'a' + 'A'], c);
  }
}

TEST(CasePassesTest, AlphabetGivesAnAsciiLetterOfTheSameCase) {
  for (int code = kFirstLetter; code <= kLastLetter; ++code) {
    const int base = kAlphabetTable[code];
    // A capital is a code that the upper table leaves alone.
    const bool capital = kUpperTable[code] == code;
    EXPECT_TRUE(capital ? (base >= 'A' && base <= 'Z') : (base >= 'a' && base <= 'z')) << code;
  }
  EXPECT_EQ(kAlphabetTable[0x80], 'C');
  EXPECT_EQ(kAlphabetTable[0xA1], 'i');
}

TEST(CasePassesTest, OnlyLettersAndByte248Change) {
  for (const ByteTable* table : {&kUpperTable, &kLowerTable, &kAlphabetTable}) {
    for (int b = 0; b < 256; ++b) {
      const bool letter = isLetterCode(b) || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
      // 248 is not a letter code, yet all three tables change it, so it is taken out before the
      // check that other codes stay as they are.
      if (b == 248) {
        EXPECT_EQ((*table)[b], 183);
      } else if (!letter) {
        EXPECT_EQ((*table)[b], b) << b;
      }
    }
  }
}

TEST(CasePassesTest, PassesApplyInTheOrderOfTheRun) {
  const std::uint8_t block[] = {'a', 0x87, 'Z', 0x80, 0, 248, '7'};
  std::string result;
  for (std::uint8_t code : block)
    result += static_cast<char>(applyPasses({.upper = true, .alphabet = true}, code));
  // The length is given because the NUL would end the text early, and the literal is split because
  // "\xB77" would be read as one escape.
  EXPECT_EQ(result, std::string("ACZC\0\xB7"
                                "7",
                                7));
  // Upper and lower case together cancel out; the alphabet pass still runs.
  EXPECT_EQ(applyPasses({.upper = true, .lower = true}, 'a'), 'a');
  // Upper gives 0x80, lower brings back 0x87, and alphabet makes it 'c'. With lower before upper
  // the result would be 'C'.
  EXPECT_EQ(applyPasses({.upper = true, .lower = true, .alphabet = true}, 0x87), 'c');
  EXPECT_EQ(applyPasses({.lower = true}, 0x80), 0x87);
}

}  // namespace
}  // namespace tranko
