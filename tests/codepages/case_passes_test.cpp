#include "codepages/case_passes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/block_fixture.h"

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
      if (b == 248) {
        EXPECT_EQ((*table)[b], 183);
      } else if (!letter) {
        EXPECT_EQ((*table)[b], b) << b;
      }
    }
  }
}

TEST(CasePassesTest, PassesRewriteTheWorkBufferInPlace) {
  testing::BlockFixture run(1, 1);
  const std::uint8_t block[] = {'a', 0x87, 'Z', 0x80, 0, 248, '7'};
  std::memcpy(run.state.work.get(), block, sizeof block);
  run.state.workCount = sizeof block;
  upperPass(run.state);
  alphabetPass(run.state);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(run.state.work.get()), sizeof block),
            std::string("ACZC\0\xB7"
                        "7",
                        7));
}

}  // namespace
}  // namespace tranko
