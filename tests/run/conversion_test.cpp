#include "run/conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "run/buffers.h"

namespace tranko {
namespace {

// A run state with its buffers, reading from `input`.
struct ReadingRun {
  explicit ReadingRun(int input) {
    EXPECT_TRUE(reserveBuffers(state));
    state.inputFile = input;
  }
  RunState state;
  RunSettings settings;
};

// An open file that holds `size` bytes counting up from 0, then ends.
int inputOf(std::size_t size) {
  std::FILE* file = std::tmpfile();
  for (std::size_t i = 0; i < size; ++i) std::fputc(static_cast<int>(i % 251), file);
  std::fflush(file);
  const int fd = ::dup(::fileno(file));
  std::fclose(file);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(RefillTest, MovesTheUndecodedTailToTheFrontAndReadsUpToABlock) {
  ReadingRun run(inputOf(130000));
  run.state.remaining = 130000;
  ASSERT_TRUE(refill(run.state, run.settings));
  EXPECT_EQ(run.state.fill, kBlockSize);
  EXPECT_EQ(run.state.remaining, 70000u);

  run.state.position = kBlockSize - 40;  // 40 bytes not yet decoded
  const std::uint8_t tailStart = run.state.input[run.state.position];
  ASSERT_TRUE(refill(run.state, run.settings));
  EXPECT_EQ(run.state.position, 0u);
  EXPECT_EQ(run.state.fill, kBlockSize);
  EXPECT_EQ(run.state.input[0], tailStart);
  EXPECT_EQ(run.state.input[40], 60000 % 251);  // the fresh bytes follow the tail
  EXPECT_EQ(run.state.remaining, 70000u - (kBlockSize - 40));

  run.state.position = kBlockSize;
  ASSERT_TRUE(refill(run.state, run.settings));
  EXPECT_EQ(run.state.fill, 130000u - 2 * kBlockSize + 40);
  EXPECT_EQ(run.state.remaining, 0u);
}

TEST(RefillTest, AnInputShorterThanItsSizeIsAReadFailure) {
  ReadingRun run(inputOf(100));
  run.settings.inputName = "a.txt";
  run.state.remaining = 200;  // the file shrank after it was sized
  EXPECT_FALSE(refill(run.state, run.settings));
  EXPECT_EQ(run.state.failure.status, 6);
  EXPECT_EQ(run.state.failure.message,
            "Cannot read input file a.txt: the file ended before its size was read");
}

TEST(ReportCountsTest, CountsAboveThirtyTwoBitsArePrintedInFull) {
  const CharacterCounts counts{.nonAlphabet = 5'000'000'000,
                               .collisions = 4'294'967'296,  // would read as 0 in 32 bits
                               .unconvertible = 7};
  std::ostringstream out;
  EXPECT_EQ(reportCounts(counts, kTeXPage, false, out), 6);
  EXPECT_EQ(out.str(),
            "Warning: 5000000000 non-alphabet character(s) in input file.\r\n"
            "        (They are unchanged.)\r\n"
            "ERROR !! 4294967296 input non-alphabet character(s) will look like some \r\n"
            "       alphabet character(s) in the output file !!!\r\n"
            "       (Reverse conversion doesn't give the original.)\r\n"
            "ERROR !! 7 input character(s) above 127 cannot be converted \r\n"
            "       to \\TeX sequences !!\r\n"
            "Converted file is saved in  TRANKO.#$-\r\n");
}

TEST(ReportCountsTest, NoCountsNoMessage) {
  std::ostringstream out;
  EXPECT_EQ(reportCounts({}, kUtf8Page, false, out), 0);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace tranko
