#include "run/conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "convert/buffers.h"
#include "run/block_loop.h"
#include "run/input.h"

namespace tranko {
namespace {

// A run state with its converter, reading from `input`.
struct ReadingRun {
  explicit ReadingRun(int input) {
    EXPECT_TRUE(reserveBuffers(state));
    ConverterOptions sameBytes;  // a byte page into itself: every byte stays
    sameBytes.inputPage = sameBytes.outputPage = kIsoLatin2Page;
    state.converter.start(sameBytes);
    state.inputFile = input;
  }
  RunState state;
  RunSettings settings;
};

// An open file that holds `size` bytes counting up from 0, then ends.
int inputOf(std::size_t size) {
  // The duplicate descriptor keeps the unnamed file alive after fclose. Both descriptors share one
  // file offset, which the writing left at the end, so it has to go back to 0 before the first
  // read.
  std::FILE* file = std::tmpfile();
  // Counting modulo 251 keeps blocks apart, as 251 does not divide the block size: the first block
  // starts with 0, the second with 60000 % 251 = 11. A block read twice would show.
  for (std::size_t i = 0; i < size; ++i) std::fputc(static_cast<int>(i % 251), file);
  std::fflush(file);
  const int fd = ::dup(::fileno(file));
  std::fclose(file);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// The sink sees which bytes each read brought.
int keepBytes(void* context, const std::uint8_t* bytes, std::size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
  return 0;
}

// Three reads empty the file: 60000, 60000 and 10000 bytes, with 70000, 10000 and 0 remaining
// after them.
TEST(ReadBlockTest, ReadsUpToABlockAndLeavesTheRestOfTheFile) {
  ReadingRun run(inputOf(130000));
  run.state.remaining = 130000;
  ASSERT_TRUE(readBlock(run.state, run.settings));
  EXPECT_EQ(run.state.converter.held(), kBlockSize);
  EXPECT_EQ(run.state.remaining, 70000u);
  EXPECT_TRUE(run.state.converter.space().empty());  // a full block takes nothing more

  std::string converted;
  ASSERT_EQ(run.state.converter.convertBlock(false, {keepBytes, &converted}), Progress::Going);
  ASSERT_EQ(converted.size(), kBlockSize);
  // This read can fill a whole block again only because the conversion above has used up the held
  // bytes.
  ASSERT_TRUE(readBlock(run.state, run.settings));
  EXPECT_EQ(run.state.converter.held(), kBlockSize);
  EXPECT_EQ(run.state.remaining, 130000u - 2 * kBlockSize);
  ASSERT_EQ(run.state.converter.convertBlock(false, {keepBytes, &converted}), Progress::Going);
  EXPECT_EQ(static_cast<std::uint8_t>(converted[kBlockSize]), 60000 % 251);  // the next bytes

  ASSERT_TRUE(readBlock(run.state, run.settings));
  EXPECT_EQ(run.state.converter.held(), 130000u - 2 * kBlockSize);
  EXPECT_EQ(run.state.remaining, 0u);
}

TEST(ReadBlockTest, AnInputShorterThanItsSizeIsAReadFailure) {
  ReadingRun run(inputOf(100));
  run.settings.inputName = "a.txt";
  // Only 100 of the promised 200 bytes exist, so the end of the file comes while bytes are still
  // due. That has to fail, not pass as a short last block.
  run.state.remaining = 200;  // the file shrank after it was sized
  EXPECT_FALSE(readBlock(run.state, run.settings));
  EXPECT_EQ(run.state.failure.status, 6);
  EXPECT_EQ(run.state.failure.message,
            "Cannot read input file a.txt: the file ended before its size was read");
}

// The sizes of the writes a stream's conversion makes, with the threads that
// read ahead and write behind or without them.
std::vector<std::size_t> writesOf(std::uint8_t inputPage, std::uint8_t outputPage,
                                  const std::string& text, bool overlap) {
  RunState state;
  EXPECT_TRUE(reserveBuffers(state));
  state.overlap = overlap;
  std::size_t delivered = 0;
  // Stands in for read(2) on a stream: short reads, then 0 at the end of the text. With at most
  // 7000 bytes a call, filling a 60000-byte block takes at least nine calls, so write sizes that
  // followed the reads would show up. The hooks capture locals by reference, which is fine as
  // convertFile finishes before they go.
  state.read = [&](std::span<std::uint8_t> into) -> ssize_t {
    const std::size_t n = std::min({std::size_t{7000}, into.size(), text.size() - delivered});
    std::memcpy(into.data(), text.data() + delivered, n);
    delivered += n;
    return static_cast<ssize_t>(n);
  };
  std::vector<std::size_t> sizes;
  state.write = [&](std::span<const std::uint8_t> bytes) -> ssize_t {
    // Taking all bytes at once means one entry for each write asked for, with no retries mixed in.
    sizes.push_back(bytes.size());
    return static_cast<ssize_t>(bytes.size());
  };
  RunSettings settings;
  settings.inputName = settings.outputName = kStandardStream;
  settings.inputPage = inputPage;
  settings.outputPage = outputPage;
  std::ostringstream messages;
  convertFile(settings, state, messages);
  return sizes;
}

TEST(OverlapTest, AStreamIsWrittenInTheSameWritesWithTheThreadsAsWithout) {
  std::string text;
  // Seven pieces make 8 + 6 * 21 = 134 bytes, and the text ends at 200020. It mixes a TeX
  // sequence, bytes above 127 and CR LF, so that each pair below has something to convert.
  for (int i = 0; text.size() < 200000; ++i) {
    text += i % 7 == 0 ? "\\v{c}\xE8\r\n" : "Zelen\xE1 louka \xBE\xEDzniv\xE1 ";
  }
  const struct {
    std::uint8_t from, to;
  } pairs[] = {{kIsoLatin2Page, kPcLatin2Page},
               {kIsoLatin2Page, kUtf8Page},
               {kIsoLatin2Page, kTeXPage},
               {kTeXPage, kUtf8Page}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::to_string(pair.from) + " to " + std::to_string(pair.to));
    const std::vector<std::size_t> alone = writesOf(pair.from, pair.to, text, false);
    EXPECT_EQ(writesOf(pair.from, pair.to, text, true), alone);
    // Between two byte pages each byte gives one byte, so the sizes are known: three full blocks
    // and 200020 - 180000 = 20020 bytes. The other pairs can change the length and are only
    // compared with the run without threads.
    if (pair.to == kPcLatin2Page) {
      EXPECT_EQ(alone, (std::vector<std::size_t>{kBlockSize, kBlockSize, kBlockSize,
                                                 text.size() - 3 * kBlockSize}));
    }
  }
}

// The sink records the length of every piece it is given.
int keepLength(void* context, const std::uint8_t*, std::size_t length) {
  static_cast<std::vector<std::size_t>*>(context)->push_back(length);
  return 0;
}

// Output into UTF-8 is gathered into writes of a block or more only for a
// sink that takes such pieces, as the run's own output does; any other sink
// (an archive run's, which compares the pieces with the file) gets no piece
// longer than a buffer.
TEST(OverlapTest, OnlyASinkThatTakesLongPiecesGetsTheOutputGathered) {
  const std::size_t size = 5 * kBlockSize;
  for (const bool takesLongPieces : {false, true}) {
    SCOPED_TRACE(takesLongPieces);
    ReadingRun run(inputOf(size));
    ConverterOptions toUtf8;
    toUtf8.inputPage = kIsoLatin2Page;
    toUtf8.outputPage = kUtf8Page;
    run.state.converter.start(toUtf8);
    run.state.remaining = size;
    std::vector<std::size_t> pieces;
    Sink sink{keepLength, &pieces};
    sink.takesLongPieces = takesLongPieces;
    ASSERT_TRUE(convertInput(run.settings, run.state, sink));
    ASSERT_FALSE(pieces.empty());
    const std::size_t longest = *std::max_element(pieces.begin(), pieces.end());
    if (takesLongPieces) {
      EXPECT_GT(longest, kBufferSize);
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GE(pieces[i], kBlockSize);
    } else {
      EXPECT_LE(longest, kBufferSize);
    }
  }
}

TEST(ReportCountsTest, CountsAboveThirtyTwoBitsArePrintedInFull) {
  // The first count cut to 32 bits would print as 705032704, and the second would lose its message
  // altogether.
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
  // With the counts at their defaults even the line about the saved file has to stay away.
  EXPECT_EQ(reportCounts({}, kUtf8Page, false, out), 0);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace tranko
