/*
 * Checks the letter list and the tables built from it for every byte page. Decoding maps a page's
 * byte to an internal code and encoding maps it back, with 0 for no entry, so the tests mostly
 * hold one direction against the other.
 */
#include "codepages/code_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace tranko {
namespace {

TEST(CodeTablesTest, EveryPagePlacesTheLettersAtDistinctHighBytes) {
  for (std::uint8_t page = kFirstPage; page <= kLastBytePage; ++page) {
    std::set<int> seen;
    for (std::size_t i = 0; i < kLetterCount; ++i) {
      const int byte = pageLetterByte(i, page);
      EXPECT_GT(byte, 127) << "page " << int(page) << " letter " << i;
      seen.insert(byte);
    }
    // A set drops duplicates, so two letters sharing a byte would make it smaller; decoding could
    // not tell them apart.
    EXPECT_EQ(seen.size(), kLetterCount) << "page " << int(page);
  }
}

TEST(CodeTablesTest, DecodeAndEncodeAreInverseOnLettersAndIdentityOnAscii) {
  for (std::uint8_t page = kFirstPage; page <= kLastBytePage; ++page) {
    const ByteTable decode = buildDecodeTable(page);
    const ByteTable encode = buildEncodeTable(page);
    for (int b = 0; b < 128; ++b) {
      EXPECT_EQ(decode[b], b);
      EXPECT_EQ(encode[b], b);
    }
    int placed = 0;
    for (int b = 128; b < 256; ++b) {
      if (decode[b] == 0) continue;
      ++placed;
      EXPECT_TRUE(isLetterCode(decode[b]));
      EXPECT_EQ(encode[decode[b]], b) << "page " << int(page) << " byte " << b;
    }
    // The loop skips empty entries, so only this count shows a letter missing from the decode
    // table.
    EXPECT_EQ(placed, int(kLetterCount));
    for (int code = kLastLetter + 1; code < 256; ++code) EXPECT_EQ(encode[code], 0);
  }
  // Page 1 is the internal code itself.
  const ByteTable kamenicky = buildDecodeTable(1);
  for (int code = kFirstLetter; code <= kLastLetter; ++code) EXPECT_EQ(kamenicky[code], code);
}

TEST(CodeTablesTest, PageFiveDiffersFromPageTwoInFiveLetters) {
  const ByteTable pc = buildEncodeTable(2);
  const ByteTable ibm = buildEncodeTable(5);
  std::set<int> differing;
  for (int code = kFirstLetter; code <= kLastLetter; ++code) {
    // Collects internal codes, not page bytes: C with caron is code 0x80, placed at 0xAC in page 2
    // and at 0xAB in page 5.
    if (pc[code] != ibm[code]) differing.insert(code);
  }
  // C, Z, z, R and r with caron.
  EXPECT_EQ(differing, (std::set<int>{0x80, 0x92, 0x91, 0x9E, 0xA9}));
}

TEST(CodeTablesTest, CaseMatesShareAccentAndBaseLetter) {
  int capitals = 0;
  for (const Letter& letter : kLetters) {
    // Switches the ASCII case of the base letter and keeps the accent, so 'C' looks for 'c';
    // findLetter gives 0 when there is no such letter.
    const char mate = isCapital(letter) ? letter.base - 'A' + 'a' : letter.base - 'a' + 'A';
    EXPECT_NE(findLetter(letter.accent, mate), 0) << letter.tex;
    capitals += isCapital(letter);
  }
  EXPECT_EQ(capitals, 22);
}

}  // namespace
}  // namespace tranko
