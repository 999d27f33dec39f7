/*
 * Gives each test a scratch directory and runs the program inside it, so that convert can name its
 * files simply "in" and "out". The directory can be replaced during a test, also by one on a file
 * system with enough room.
 */
#include "support/tool_test.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <stdexcept>

namespace tranko::testing {

mode_t modeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

ToolTest::ToolTest() : dir_(std::make_unique<ScratchDirectory>()) {}

ToolResult ToolTest::tranko(const std::vector<std::string>& args, ToolOptions options) const {
  options.directory = directory();
  return runTool(args, options);
}

std::string ToolTest::convert(const std::string& input, std::vector<std::string> args,
                              int expectedStatus) {
  writeFile(file("in"), input);
  args.insert(args.end(), {"in", "out"});
  const ToolResult result = tranko(args);
  EXPECT_EQ(result.status, expectedStatus) << ::testing::PrintToString(args) << result.output;
  // A missing output file and an empty one both give an empty string.
  return exists(file("out")) ? readFile(file("out")) : std::string();
}

void ToolTest::renewDirectory() {
  // Removes the old directory before the new one is made.
  dir_.reset();
  dir_ = std::make_unique<ScratchDirectory>();
}

bool ToolTest::renewDirectoryWithRoom(std::uint64_t room) {
  for (const std::string& base :
       {std::string("/dev/shm"), std::filesystem::temp_directory_path().string()}) {
    struct statvfs info;
    if (::statvfs(base.c_str(), &info) != 0) continue;
    // Free blocks times block size, for example 1000 * 4096 = 4096000 bytes, multiplied in 64
    // bits.
    if (static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize < room) continue;
    try {
      dir_ = std::make_unique<ScratchDirectory>(base);
      return true;
    } catch (const std::runtime_error&) {
      continue;
    }
  }
  // The previous directory is still in place here.
  return false;
}

}  // namespace tranko::testing
