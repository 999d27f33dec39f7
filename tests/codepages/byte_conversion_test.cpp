/*
 * Checks the conversion of a block between two byte pages in its two steps. decodeBlock turns the
 * input from the current position on into internal codes, and encodeBlock writes those codes out
 * as bytes of the output page. Both work on run.state, so decoding has to come first: it leaves
 * the codes and the block start that encoding needs.
 */
#include "codepages/byte_conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/block_fixture.h"
#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::BlockFixture;
using testing::bytes;

struct ByteCase {
  const char* what;
  int inputPage;
  int outputPage;
  std::string input;
  std::string expected;
  // Input bytes with no letter in the input page, which pass unchanged. NUL is one of them, the
  // rest of ASCII is not.
  std::uint64_t nonAlphabet;
  // Passed bytes that the output page would read as a letter: 0x80 from page 2 is one in page 1,
  // but 0xC4 from page 1 is none in page 2.
  std::uint64_t collisions;
};

TEST(ByteConversionTest, Cases) {
  const std::vector<ByteCase> cases = {
      {"a letter of page 1 in page 2", 1, 2, bytes({0x80}), bytes({0xAC}), 0, 0},
      {"no letter in page 1, no letter in page 2", 1, 2, bytes({0xC4}), bytes({0xC4}), 1, 0},
      {"no letter in page 2, reads as C with caron in page 1", 2, 1, bytes({0x80}), bytes({0x80}),
       1, 1},
      {"C and R with caron from page 2 to page 5", 2, 5, bytes({0xAC, 0xFC}), bytes({0xAB, 0xFD}),
       0, 0},
      {"NUL passes, counts, never collides", 3, 2, bytes({0, 'a', 0}), bytes({0, 'a', 0}), 2, 0},
      {"ASCII is never counted", 4, 6, "Hello, 123 ~\x7f\t\r\n", "Hello, 123 ~\x7f\t\r\n", 0, 0},
      {"page 3 to page 4", 3, 4, bytes({0xC8, 'x', 0xF9}), bytes({0xE3, 'x', 0xCA}), 0, 0},
  };
  for (const ByteCase& c : cases) {
    BlockFixture run(c.inputPage, c.outputPage);
    run.setInput(c.input);
    decodeBlock(run.state);
    EXPECT_EQ(run.state.workCount, c.input.size()) << c.what;
    EXPECT_EQ(run.state.position, c.input.size()) << c.what;
    ASSERT_TRUE(encodeBlock(run.state, run.settings)) << c.what;
    EXPECT_EQ(run.written(), c.expected) << c.what;
    EXPECT_EQ(run.state.workCount, 0u) << c.what;
    EXPECT_EQ(run.state.nonAlphabetCount, c.nonAlphabet) << c.what;
    EXPECT_EQ(run.state.collisionCount, c.collisions) << c.what;
  }
}

TEST(ByteConversionTest, PageOneToItselfCountsOnlyTheBytesOutsideTheAlphabet) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  BlockFixture run(1, 1);
  run.setInput(all);
  decodeBlock(run.state);
  ASSERT_TRUE(encodeBlock(run.state, run.settings));
  EXPECT_EQ(run.written(), all);
  EXPECT_EQ(run.state.nonAlphabetCount, 1u + (256 - 172));  // NUL and 172 to 255
  EXPECT_EQ(run.state.collisionCount, 0u);
}

TEST(ByteConversionTest, DecodeStartsAtThePositionAndRecordsTheBlockStart) {
  BlockFixture run(2, 3);
  run.setInput(bytes({'x', 'y', 0xAC, 0x80}));
  // Skips "xy", so the block's second code belongs to input byte 2 + 1 = 3. Counting from the
  // start of the input instead would pass 'y' in place of 0x80.
  run.state.position = 2;
  decodeBlock(run.state);
  EXPECT_EQ(run.state.blockStart, 2u);
  EXPECT_EQ(run.state.workCount, 2u);
  ASSERT_TRUE(encodeBlock(run.state, run.settings));
  EXPECT_EQ(run.written(), bytes({0xC8, 0x80}));  // the raw byte is taken from the block start
  EXPECT_EQ(run.state.nonAlphabetCount, 1u);
}

TEST(ByteConversionTest, AFailedWriteStopsWithStatusSix) {
  BlockFixture run(1, 2);
  run.setInput("abc");
  decodeBlock(run.state);
  ::close(run.state.temporaryFile);
  // Closing alone would leave a number that a later open could reuse; -1 is never a valid
  // descriptor.
  run.state.temporaryFile = -1;  // every write now fails
  EXPECT_FALSE(encodeBlock(run.state, run.settings));
  EXPECT_EQ(run.state.failure.status, 6);
  EXPECT_EQ(run.state.failure.message, "Write device error - space ?");
}

}  // namespace
}  // namespace tranko
