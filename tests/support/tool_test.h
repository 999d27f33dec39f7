// The fixture of the end-to-end tests: a scratch directory of the test's own,
// and the built program run in it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace tranko::testing {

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

 private:
  std::unique_ptr<ScratchDirectory> dir_;
};

}  // namespace tranko::testing
