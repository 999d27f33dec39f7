// An input of more than 4 GiB: every byte is converted and the counts are
// printed in full, past what 32 bits can hold. The file input is a sparse
// file and its output is written for real, so that test needs that much free
// space; the stream goes through pipes alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "codepages/code_tables.h"
#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;

using LargeFile = testing::ToolTest;

std::string readAt(int fd, std::uint64_t offset, std::size_t count) {
  std::string data(count, '\0');
  if (::pread(fd, data.data(), count, static_cast<off_t>(offset)) != static_cast<ssize_t>(count)) {
    throw std::runtime_error("short read at " + std::to_string(offset));
  }
  return data;
}

// 0xB0 is a letter in neither page, so it passes through and is counted, as
// every NUL byte is; it makes no collision.
static_assert(buildDecodeTable(1)[0xB0] == 0 && buildLetterByteTable(2)[0xB0] == 0);

TEST_F(LargeFile, InputAboveFourGiBConvertsCompletelyWithItsCountInFull) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 1000;  // and no whole number of blocks
  const std::string head = bytes({'C', 0x80, 'e', 0x82, 0xB0, '\r', '\n'});
  const std::string tail = bytes({0xB0, 'z', 0x91, 'l', 0x9F, '\r', '\n'});
  const std::string headConverted = bytes({'C', 0xAC, 'e', 0x82, 0xB0, '\r', '\n'});
  const std::string tailConverted = bytes({0xB0, 'z', 0xA7, 'l', 0x9C, '\r', '\n'});
  const std::uint64_t counted = size - head.size() - tail.size() + 2;  // the NULs and the 0xB0s
  ASSERT_GT(counted, 4294967295u);

  if (!renewDirectoryWithRoom(size + (std::uint64_t{64} << 20))) {
    GTEST_SKIP() << "no file system has " << size << " bytes free";
  }

  const std::string input = file("big.in");
  {
    const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
              static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(::close(fd), 0);
  }

  const auto result = tranko({"-i1", "-o2", "big.in", "big.out"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.output, "Warning: " + std::to_string(counted) +
                               " non-alphabet character(s) in input file.\r\n"
                               "        (They are unchanged.)\r\n");

  const int fd = ::open(file("big.out").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct stat info;
  ASSERT_EQ(::fstat(fd, &info), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), size);
  EXPECT_EQ(readAt(fd, 0, head.size()), headConverted);
  EXPECT_EQ(readAt(fd, size - tail.size(), tail.size()), tailConverted);
  // Around the 4 GiB mark, where a 32-bit position would wrap.
  const std::uint64_t mark = std::uint64_t{1} << 32;
  EXPECT_EQ(readAt(fd, mark - 4096, 4596), std::string(4596, '\0'));  // the tail starts later
  ::close(fd);
  EXPECT_FALSE(testing::exists(file("TRANKO.#$-")));
}

// A stream has no size to count on: 5 GiB through a pipe, read to its end in
// the same fixed buffers, with the count printed in full.
TEST_F(LargeFile, AStreamAboveFourGiBConvertsCompletelyWithItsCountInFull) {
  std::string unit;  // a letter and seven bytes that are counted, so that they add up past 2^32
  std::string unitConverted;
  while (unit.size() < (1u << 20)) {
    unit += bytes({0x91, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0});
    unitConverted += bytes({0xA7, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0});
  }
  const std::uint64_t units = std::uint64_t{5} << 10;  // 5 GiB
  const std::uint64_t counted = units * unit.size() / 8 * 7;
  ASSERT_GT(counted, 4294967295u);

  std::uint64_t received = 0;
  bool same = true;
  const auto result =
      tranko({"-i1", "-o2", "-", "-"},
             {.feedInput =
                  [&](int fd) {
                    for (std::uint64_t i = 0; i < units; ++i) {
                      for (std::size_t done = 0; done < unit.size();) {
                        const ssize_t written = ::write(fd, unit.data() + done, unit.size() - done);
                        if (written <= 0) return;
                        done += static_cast<std::size_t>(written);
                      }
                    }
                  },
              .takeOutput =
                  [&](std::string_view bytes) {
                    // Each byte against the converted unit at the same place of the stream.
                    while (!bytes.empty()) {
                      const std::size_t at = received % unitConverted.size();
                      const std::size_t n = std::min(bytes.size(), unitConverted.size() - at);
                      same = same && bytes.compare(0, n, unitConverted, at, n) == 0;
                      received += n;
                      bytes.remove_prefix(n);
                    }
                    return true;
                  }});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.errors, "Warning: " + std::to_string(counted) +
                               " non-alphabet character(s) in input file.\r\n"
                               "        (They are unchanged.)\r\n");
  EXPECT_EQ(received, units * unit.size());
  EXPECT_TRUE(same);
}

}  // namespace
}  // namespace tranko
