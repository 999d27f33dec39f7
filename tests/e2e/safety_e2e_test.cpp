// The temporary file's name among the user's files: links and files already
// under it, an input or an output of that name; and the permission bits the
// result gets. The input and an existing target must survive whatever
// happens. Runs that fail at a write, at creating the temporary file, at
// opening the input or at the final rename are in the fault suite's table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;
using testing::exists;
using testing::kPage1;
using testing::kPage2;
using testing::modeOf;
using testing::readFile;
using testing::writeFile;

using SafetyE2E = testing::ToolTest;

TEST_F(SafetyE2E, TemporaryNameThatIsASymbolicLinkLeavesItsTargetAlone) {
  writeFile(file("a.txt"), kPage1);
  writeFile(file("precious"), "precious");
  ASSERT_EQ(::symlink("precious", file("TRANKO.#$-").c_str()), 0);
  const auto result = tranko({"-i1", "-o2", "a.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(readFile(file("precious")), "precious");
  EXPECT_EQ(readFile(file("a.txt")), kPage2);
  EXPECT_FALSE(exists(file("TRANKO.#$-")));
}

TEST_F(SafetyE2E, TemporaryNameThatIsAHardLinkLeavesTheOtherNameAlone) {
  writeFile(file("a.txt"), kPage1);
  writeFile(file("precious"), "precious");
  ASSERT_EQ(::link(file("precious").c_str(), file("TRANKO.#$-").c_str()), 0);
  EXPECT_EQ(tranko({"-i1", "-o2", "a.txt"}).status, 0);
  EXPECT_EQ(readFile(file("precious")), "precious");
  EXPECT_EQ(readFile(file("a.txt")), kPage2);
}

TEST_F(SafetyE2E, InputThatIsTheTemporaryFileIsRefused) {
  ASSERT_EQ(::mkdir(file("out").c_str(), 0755), 0);
  writeFile(file("out/TRANKO.#$-"), kPage1);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-i1", "-o2", "out/TRANKO.#$-"},
        std::vector<std::string>{"-i1", "-o2", "out/TRANKO.#$-", "out/b.txt"}}) {
    const auto result = tranko(args);
    EXPECT_EQ(result.status, 6);
    EXPECT_EQ(result.output,
              "Cannot convert out/TRANKO.#$-: it is the temporary file out/TRANKO.#$- itself; "
              "rename it first.\r\n");
    EXPECT_EQ(readFile(file("out/TRANKO.#$-")), kPage1);
    EXPECT_FALSE(exists(file("out/b.txt")));
  }
  // Found by the file itself, not by its spelling.
  ASSERT_EQ(::link(file("out/TRANKO.#$-").c_str(), file("a.txt").c_str()), 0);
  EXPECT_EQ(tranko({"-i1", "-o2", "a.txt", "out/b.txt"}).status, 6);
  EXPECT_EQ(readFile(file("a.txt")), kPage1);
}

TEST_F(SafetyE2E, OutputNamedLikeTheTemporaryFileKeepsTheResult) {
  writeFile(file("a.txt"), kPage1);
  writeFile(file("TRANKO.#$-"), "old");
  const auto result = tranko({"-i1", "-o2", "a.txt", "TRANKO.#$-"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(file("TRANKO.#$-")), kPage2);
  EXPECT_EQ(readFile(file("a.txt")), kPage1);
}

TEST_F(SafetyE2E, ResultKeepsThePermissionBitsOfTheTarget) {
  for (mode_t mode : {0600, 0755, 0640}) {
    writeFile(file("a.txt"), kPage1);
    ASSERT_EQ(::chmod(file("a.txt").c_str(), mode), 0);
    ASSERT_EQ(tranko({"-i1", "-o2", "a.txt"}).status, 0);
    EXPECT_EQ(modeOf(file("a.txt")), mode);
    EXPECT_EQ(readFile(file("a.txt")), kPage2);
  }
  // A new target gets 0666 less the umask; a finished result kept under the
  // temporary name, as after collisions, gets the bits the target would have had.
  ASSERT_EQ(tranko({"-i1", "-o2", "a.txt", "new"}, {.umask = 027}).status, 0);
  EXPECT_EQ(modeOf(file("new")), 0640u);
  writeFile(file("clash"), bytes({0x80}));
  ASSERT_EQ(tranko({"-i2", "-o1", "clash", "kept"}).status, 6);
  EXPECT_EQ(modeOf(file("TRANKO.#$-")), 0644u);
}

}  // namespace
}  // namespace tranko
