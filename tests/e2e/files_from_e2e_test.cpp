// Archive runs over a list of names (--files-from), and the listing of the
// walk (--list-files) that such lists are cut from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/usage.h"
#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::exists;
using testing::kPage1;
using testing::kPage2;
using testing::readFile;
using testing::ToolResult;
using testing::writeFile;

class FilesFromE2E : public testing::ToolTest {
 protected:
  // A tree with a file that converts, one that is refused, a link, a
  // directory and a left temporary file.
  void makeTree() {
    std::filesystem::create_directories(file("tree/sub/deep"));
    writeFile(file("tree/a.txt"), kPage1);
    writeFile(file("tree/bad.txt"), "a\xAC\r\n");  // would read as a letter in page 2
    writeFile(file("tree/sub/b.txt"), kPage1);
    writeFile(file("tree/sub/deep/c.txt"), kPage1);
    writeFile(file("tree/TRANKO.#$-.99.1"), "left\r\n");
    ASSERT_EQ(::symlink("a.txt", file("tree/link").c_str()), 0);
  }
  // The NUL-ended records of a listing, split.
  static std::vector<std::string> records(const std::string& listing) {
    std::vector<std::string> all;
    for (std::size_t start = 0, end; (end = listing.find('\0', start)) != std::string::npos;
         start = end + 1) {
      all.push_back(listing.substr(start, end - start));
    }
    return all;
  }
};

// The names of the walk, given back as a list below the folder, give what
// the walk itself gives: the same lines, report and files.
TEST_F(FilesFromE2E, TheWalkAsAListGivesWhatTheWalkGives) {
  makeTree();
  std::filesystem::copy(
      file("tree"), file("copy"),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
  const ToolResult listing = tranko({"-i1", "-o2", "--in-place", "-r", "--list-files", "tree"});
  ASSERT_EQ(listing.status, 0);
  EXPECT_EQ(records(listing.output),
            (std::vector<std::string>{"0\t6\ta.txt", "0\t4\tbad.txt", "0\t5\tlink",
                                      "0\t6\tsub/b.txt", "0\t6\tsub/deep/c.txt"}));
  EXPECT_FALSE(exists(file("tree/TRANKO.#$-.99.1")));  // removed, as a run removes it
  EXPECT_EQ(readFile(file("tree/a.txt")), kPage1);     // and nothing converted

  std::string names;
  for (const std::string& record : records(listing.output)) {
    names += record.substr(record.rfind('\t') + 1) + '\0';
  }
  writeFile(file("names"), names);
  const ToolResult walked =
      tranko({"-i1", "-o2", "--output-dir=walked", "-r", "tree", "--report=walked.jsonl"});
  const ToolResult listed = tranko(
      {"-i1", "-o2", "--output-dir=listed", "--files-from=names", "tree", "--report=listed.jsonl"});
  EXPECT_EQ(listed.status, 6);
  EXPECT_EQ(listed.status, walked.status);
  EXPECT_EQ(listed.output, walked.output);
  EXPECT_EQ(readFile(file("listed.jsonl")), readFile(file("walked.jsonl")));
  for (const char* name : {"a.txt", "sub/b.txt", "sub/deep/c.txt"}) {
    EXPECT_EQ(readFile(file(std::string("listed/tree/") + name)), kPage2) << name;
  }
  EXPECT_FALSE(exists(file("listed/tree/bad.txt")));

  // In place, a part of the list converts that part alone.
  writeFile(file("part"), "sub/deep/c.txt\nlink\n");
  const ToolResult part = tranko({"-i1", "-o2", "--in-place", "--files-from=part", "copy"});
  EXPECT_EQ(part.status, 0);
  EXPECT_EQ(part.output,
            "1 converted, 0 unchanged, 1 skipped, 0 failed.\r\n"
            "copy/link: skipped: a symbolic link, not followed\r\n");
  EXPECT_EQ(readFile(file("copy/sub/deep/c.txt")), kPage2);
  EXPECT_EQ(readFile(file("copy/a.txt")), kPage1);
}

// Without a folder the names are the current directory's, as find prints
// them; a directory among them is walked with -r and skipped without it.
TEST_F(FilesFromE2E, NamesFromStandardInputKeepTheirPathsInTheOutputDirectory) {
  makeTree();
  const ToolResult result = tranko({"-i1", "-o2", "--output-dir=out", "--files-from=-"},
                                   {.input = std::string("./tree/a.txt\ntree/sub\n")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "1 converted, 0 unchanged, 1 skipped, 0 failed.\r\n"
            "tree/sub: skipped: a directory; give -r to convert the files in it\r\n");
  EXPECT_EQ(readFile(file("out/tree/a.txt")), kPage2);

  const ToolResult walked = tranko({"-i1", "-o2", "--output-dir=out", "-r", "--files-from=-"},
                                   {.input = std::string("tree/sub\0", 9)});
  EXPECT_EQ(walked.status, 0);
  EXPECT_EQ(walked.output, "2 converted, 0 unchanged, 0 skipped, 0 failed.\r\n");
  EXPECT_EQ(readFile(file("out/tree/sub/deep/c.txt")), kPage2);
}

TEST_F(FilesFromE2E, ListsThatCannotBeFollowedAreRefusedBeforeAnythingIsWritten) {
  makeTree();
  struct Case {
    std::vector<std::string> args;
    std::string list;
    int status;
    std::string output;  // empty: the usage screen
  };
  const std::vector<Case> cases = {
      {{"--output-dir=out", "--files-from=list"},
       "tree/a.txt\n../tree/a.txt\n",
       1,
       "Cannot place ../tree/a.txt in the output directory: it is absolute or goes up with "
       "\"..\".\r\n"},
      {{"--output-dir=out", "--files-from=list"},
       "tree/a.txt\n" + file("tree/a.txt") + "\n",
       1,
       "Cannot place " + file("tree/a.txt") +
           " in the output directory: it is absolute or goes up with \"..\".\r\n"},
      {{"--output-dir=out", "--files-from=list", "tree"},
       "a.txt\nsub/../x\n",
       1,
       "Cannot place sub/../x in the output directory: it is absolute or goes up with "
       "\"..\".\r\n"},
      {{"--output-dir=out", "--files-from=list", "tree"},
       "a.txt\nsub/b.txt\na.txt\n",
       1,
       "Cannot convert a.txt and a.txt: both would be written to out/tree/a.txt.\r\n"},
      {{"--output-dir=out", "--files-from=missing"},
       "",
       3,
       "Cannot read the list missing: No such file or directory\r\n"},
      {{"--output-dir=out", "--files-from=list", "tree", "tree/sub"}, "a.txt\n", 1, ""},
      {{"--output-dir=out", "--files-from=list", "--list-files"}, "a.txt\n", 1, ""},
      {{"--output-dir=out", "--files-from=list", "--files-from=list"}, "a.txt\n", 1, ""},
  };
  for (const Case& c : cases) {
    writeFile(file("list"), c.list);
    std::vector<std::string> args = {"-i1", "-o2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult result = tranko(args);
    EXPECT_EQ(result.status, c.status) << c.list;
    EXPECT_EQ(result.output, c.output.empty() ? usageScreen() : c.output) << c.list;
    EXPECT_FALSE(exists(file("out"))) << c.list;
  }
  // ".." within a name is fine in place: nothing is placed anywhere.
  writeFile(file("list"), "../a.txt\n");
  EXPECT_EQ(tranko({"-i1", "-o2", "--in-place", "--files-from=list", "tree/sub"}).status, 0);
  EXPECT_EQ(readFile(file("tree/a.txt")), kPage2);
}

}  // namespace
}  // namespace tranko
