#include "run/output.h"

#include <gtest/gtest.h>

#include <string>

namespace tranko {
namespace {

TEST(WriteOutputTest, AFailedWriteStopsWithStatusSix) {
  RunState state;
  ASSERT_TRUE(reserveBuffers(state));  // no temporary file: every write fails
  const std::uint8_t bytes[3] = {'a', 'b', 'c'};
  EXPECT_TRUE(writeOutput(state, {bytes, 0}));  // nothing to write, nothing fails
  EXPECT_FALSE(writeOutput(state, bytes));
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
  const std::uint8_t bytes[5] = {'a', 'b', 'c', 'd', 'e'};
  EXPECT_TRUE(writeOutput(state, bytes));
  EXPECT_EQ(written, "abcde");
}

}  // namespace
}  // namespace tranko
