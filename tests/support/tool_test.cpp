#include "support/tool_test.h"

#include <sys/stat.h>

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
  return exists(file("out")) ? readFile(file("out")) : std::string();
}

void ToolTest::renewDirectory() {
  dir_.reset();
  dir_ = std::make_unique<ScratchDirectory>();
}

}  // namespace tranko::testing
