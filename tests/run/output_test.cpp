#include "run/output.h"

#include <gtest/gtest.h>

#include <string>

namespace tranko {
namespace {

TEST(WriteOutputTest, AFailedWriteStopsWithStatusSix) {
  RunState state;
  ASSERT_TRUE(reserveBuffers(state));  // no temporary file: every write fails
  EXPECT_TRUE(writeOutput(state, 0));  // nothing to write, nothing fails
  EXPECT_FALSE(writeOutput(state, 3));
  EXPECT_EQ(state.failure.status, 6);
  EXPECT_EQ(state.failure.message, "Write device error - space ?");
}

TEST(WriteOutputTest, ShortWritesGoOnUntilEverythingIsWritten) {
  RunState state;
  ASSERT_TRUE(reserveBuffers(state));
  std::string written;
  state.write = [&](std::span<const std::uint8_t> bytes) -> ssize_t {
    written.push_back(static_cast<char>(bytes[0]));  // one byte per call
    return 1;
  };
  for (int i = 0; i < 5; ++i) state.output[i] = static_cast<std::uint8_t>('a' + i);
  EXPECT_TRUE(writeOutput(state, 5));
  EXPECT_EQ(written, "abcde");
}

}  // namespace
}  // namespace tranko
