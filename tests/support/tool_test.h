// The fixture of the end-to-end tests: a scratch directory of the test's own,
// the built program run in it, and the fixtures that several suites share.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace tranko::testing {

// One line in page 1, and the same line in page 2: z, z caron, l, t caron.
inline const std::string kPage1 = bytes({'z', 0x91, 'l', 0x9F, '\r', '\n'});
inline const std::string kPage2 = bytes({'z', 0xA7, 'l', 0x9C, '\r', '\n'});

// The permission bits of the entry at `path`; of a link itself, not of its target.
mode_t modeOf(const std::string& path);

class ToolTest : public ::testing::Test {
 protected:
  ToolTest();

  // Runs the built program with these arguments in the scratch directory.
  ToolResult tranko(const std::vector<std::string>& args, ToolOptions options = {}) const;

  // Writes `input` to "in", runs the program with `args` followed by "in" and
  // "out", expects `expectedStatus`, and gives what "out" then holds (nothing
  // when the run left no "out").
  std::string convert(const std::string& input, std::vector<std::string> args,
                      int expectedStatus = 0);

  const std::string& directory() const { return dir_->path(); }
  std::string file(const std::string& name) const { return dir_->file(name); }

  // Replaces the scratch directory with a fresh, empty one, for a test that
  // runs each of its cases from nothing.
  void renewDirectory();
  // The same on a file system with `room` bytes free: /dev/shm when it has
  // the room (memory is fastest), else the system's temporary directory.
  // False, with the directory left as it was, when neither has the room.
  bool renewDirectoryWithRoom(std::uint64_t room);

 private:
  std::unique_ptr<ScratchDirectory> dir_;
};

}  // namespace tranko::testing
