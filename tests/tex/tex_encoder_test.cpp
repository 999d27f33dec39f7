#include "tex/tex_encoder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "support/block_fixture.h"
#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::BlockFixture;
using testing::bytes;

std::string encodeWithPages(int inputPage, const std::string& input, BlockFixture& run) {
  run.setInput(input);
  std::memcpy(run.state.work.get(), input.data(), input.size());
  if (inputPage != 0) {
    for (std::size_t i = 0; i < input.size(); ++i) {
      run.state.work[i] = run.state.decode[static_cast<std::uint8_t>(input[i])];
    }
  }
  run.state.workCount = input.size();
  run.state.blockStart = 0;
  EXPECT_TRUE(encodeTeXBlock(run.state, run.settings));
  EXPECT_EQ(run.state.workCount, 0u);
  return run.written();
}

TEST(TeXEncoderTest, EveryLetterOfPageOneComesOutAsItsSequence) {
  const std::vector<std::string> sequences = {
      "\\v{C}",    "\\\"u",       "\\'e",   "\\softd{}",   "\\\"a",  "\\v{D}",    "\\v{T}",
      "\\v{c}",    "\\v{e}",      "\\v{E}", "\\'L",        "\\'I",   "\\softl{}", "\\'l",
      "\\\"A",     "\\'A",        "\\'E",   "\\v{z}",      "\\v{Z}", "\\^o",      "\\\"o",
      "\\'O",      "\\accent23u", "\\'U",   "\\'y",        "\\\"O",  "\\\"U",     "\\v{S}",
      "\\softL{}", "\\'Y",        "\\v{R}", "\\softt{}",   "\\'a",   "\\'{\\i}",  "\\'o",
      "\\'u",      "\\v{n}",      "\\v{N}", "\\accent23U", "\\^O",   "\\v{s}",    "\\v{r}",
      "\\'r",      "\\'R"};
  ASSERT_EQ(sequences.size(), 44u);
  for (int code = 0x80; code <= 0xAB; ++code) {
    BlockFixture run(1, 0);
    EXPECT_EQ(encodeWithPages(1, bytes({code}), run), sequences[code - 0x80]) << code;
    EXPECT_EQ(run.state.unconvertibleCount, 0u);
  }
}

struct EncodeCase {
  const char* what;
  int inputPage;
  std::string input;
  std::string expected;
  std::uint64_t unconvertible;
};

TEST(TeXEncoderTest, RawBytesAndCounting) {
  const std::vector<EncodeCase> cases = {
      {"letters and ASCII in order", 1, bytes({0x80, 'a', 0x96}), "\\v{C}a\\accent23u", 0},
      {"page 3 byte without a letter", 3, bytes({0xE6}), bytes({0xE6}), 1},
      {"page 2 byte 0x80 is looked up raw", 2, bytes({0x80}), "\\v{C}", 1},
      {"a raw NUL is written and not counted", 2, bytes({0, 'x'}), bytes({0, 'x'}), 0},
      {"TeX input: NUL and high codes pass uncounted", 0, bytes({0, 0xE6, 0xFF}),
       bytes({0, 0xE6, 0xFF}), 0},
      {"TeX input: a raw letter code is a letter", 0, bytes({0x80}), "\\v{C}", 0},
  };
  for (const EncodeCase& c : cases) {
    BlockFixture run(c.inputPage, 0);
    EXPECT_EQ(encodeWithPages(c.inputPage, c.input, run), c.expected) << c.what;
    EXPECT_EQ(run.state.unconvertibleCount, c.unconvertible) << c.what;
  }
}

// Each write of the encoder arrives as one packet, so its sizes can be seen.
TEST(TeXEncoderTest, ALongBlockIsWrittenInRunsOfAtMostABlock) {
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
  std::vector<std::size_t> writes;
  std::string received;
  std::thread reader([&] {
    std::vector<char> packet(1 << 17);
    ssize_t got;
    while ((got = ::recv(sockets[1], packet.data(), packet.size(), 0)) > 0) {
      writes.push_back(static_cast<std::size_t>(got));
      received.append(packet.data(), static_cast<std::size_t>(got));
    }
  });

  BlockFixture run(1, 0);
  ::close(run.state.temporaryFile);
  run.state.temporaryFile = sockets[0];
  // 6000 ten-byte sequences, then a letter of five bytes and one of one.
  std::string block(6000, static_cast<char>(0x96));
  block += bytes({0x80, 'x'});
  std::memcpy(run.state.work.get(), block.data(), block.size());
  run.state.workCount = block.size();
  EXPECT_TRUE(encodeTeXBlock(run.state, run.settings));
  ::shutdown(sockets[0], SHUT_WR);
  reader.join();

  std::string expected;
  for (int i = 0; i < 6000; ++i) expected += "\\accent23u";
  expected += "\\v{C}x";
  EXPECT_EQ(received, expected);
  // Written as soon as more than 59988 bytes wait: after 5999 sequences.
  EXPECT_EQ(writes, (std::vector<std::size_t>{59990, 10 + 5 + 1}));
}

}  // namespace
}  // namespace tranko
