// A run over files that already hold their result changes nothing: no file
// is replaced or touched, and no directory gains or loses an entry, so that
// every inode and every time stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "archive/file_job.h"
#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;
using testing::kPage1;
using testing::kPage2;
using testing::readFile;
using testing::ToolResult;
using testing::writeFile;

const std::string kArchive = std::string(TRANKO_SOURCE_DIR) + "/examples/archive/";

// Every entry under a directory, the directory too, as what a change to it
// would show: its bytes (a link's target), inode, mode, link count, and its
// modification and change times.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  const auto add = [&](const std::filesystem::path& path) {
    struct stat info;
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    std::string state = "inode " + std::to_string(info.st_ino) + ", mode " +
                        std::to_string(info.st_mode) + ", links " + std::to_string(info.st_nlink) +
                        ", mtime " + std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec) + ", ctime " +
                        std::to_string(info.st_ctim.tv_sec) + "." +
                        std::to_string(info.st_ctim.tv_nsec) + ": ";
    if (S_ISREG(info.st_mode)) state += readFile(path.string());
    if (S_ISLNK(info.st_mode)) state += std::filesystem::read_symlink(path).string();
    entries[std::filesystem::relative(path, root).string()] = state;
  };
  add(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) add(entry.path());
  return entries;
}

void expectSame(const std::map<std::string, std::string>& before,
                const std::map<std::string, std::string>& after) {
  for (const auto& [path, state] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      ADD_FAILURE() << path << " is gone";
    } else {
      EXPECT_EQ(found->second, state) << path;
    }
  }
  for (const auto& [path, state] : after) {
    if (!before.contains(path)) ADD_FAILURE() << path << " is new";
  }
}

class SecondRunE2E : public testing::ToolTest {
 protected:
  void makeDirectory(const std::string& name) {
    ASSERT_EQ(::mkdir(file(name).c_str(), 0755), 0) << name;
  }
  std::string inPage(const std::string& page, const std::string& utf8Text) {
    writeFile(file("source"), utf8Text);
    const ToolResult result = tranko({"-i:utf8", "-o:" + page, "source", "-"});
    EXPECT_EQ(result.status, 0) << page;
    return result.output;
  }
  // Directories get a time long past, so that an entry made or removed in
  // one shows, however coarse the clock; files keep theirs, which a result
  // written into an output directory copies. The pause lets a change time
  // set after it differ from one set before.
  void ageDirectories(const std::string& root) {
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file(root).c_str(), past, 0), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(file(root))) {
      if (entry.is_directory() && !entry.is_symlink()) {
        ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), past, 0), 0) << entry.path();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }

  // A tree with a file of every kind an archive meets: every page, TeX and
  // LaTeX, UTF-8 with and without a byte order mark, ASCII, empty files,
  // links, binary and mixed files, and an empty directory.
  void makeTree() {
    const std::string utf8 = readFile(kArchive + "poznamky.txt");
    for (const char* name : {"tree", "tree/pages", "tree/tex", "tree/utf8", "tree/links",
                             "tree/other", "tree/other/empty"}) {
      makeDirectory(name);
    }
    for (const char* page : {"kam", "pc2", "il2", "koi8", "pc2alt", "cork", "cp1250", "macce"}) {
      writeFile(file(std::string("tree/pages/") + page + ".txt"), inPage(page, utf8));
    }
    writeFile(file("tree/tex/tex.txt"), inPage("tex", utf8));
    writeFile(file("tree/tex/latex.txt"), inPage("latex", utf8));
    writeFile(file("tree/utf8/plain.txt"), utf8);
    writeFile(file("tree/utf8/bom.txt"), "\xEF\xBB\xBF" + utf8);
    writeFile(file("tree/other/ascii.txt"), "plain text\r\n");
    writeFile(file("tree/other/empty.txt"), "");
    writeFile(file("tree/other/binary.dat"), bytes({'P', 'K', 3, 4, 0, 0, 0xFF, 0xFE}));
    writeFile(file("tree/other/mixed.txt"),
              readFile(kArchive + "dopis.txt") + readFile(kArchive + "list.txt"));
    ASSERT_EQ(::symlink("../other/ascii.txt", file("tree/links/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", file("tree/links/dangling").c_str()), 0);
    writeFile(file("tree/links/hard.txt"), inPage("kam", utf8));
    ASSERT_EQ(::link(file("tree/links/hard.txt").c_str(), file("tree/links/second").c_str()), 0);
  }
};

TEST_F(SecondRunE2E, InPlaceOverATreeOfEveryKind) {
  makeTree();
  const std::string utf8 = readFile(kArchive + "poznamky.txt");
  const std::vector<std::string> args = {"-i:auto", "-o:utf8", "--in-place", "-r", "tree", "-q"};
  const ToolResult first = tranko(args);
  EXPECT_EQ(first.status, 6) << first.output;  // the mixed file and the hard links
  EXPECT_TRUE(first.output.starts_with("10 converted, 4 unchanged, 6 skipped, 0 failed.\r\n"))
      << first.output;
  for (const char* page : {"kam", "pc2", "il2", "koi8", "pc2alt", "cork", "cp1250", "macce"}) {
    EXPECT_EQ(readFile(file(std::string("tree/pages/") + page + ".txt")), utf8) << page;
  }
  EXPECT_EQ(readFile(file("tree/tex/tex.txt")), utf8);
  EXPECT_EQ(readFile(file("tree/utf8/bom.txt")), "\xEF\xBB\xBF" + utf8);

  ageDirectories("tree");
  const auto before = snapshot(file("tree"));
  const ToolResult second = tranko(args);
  EXPECT_EQ(second.status, 6);
  EXPECT_TRUE(second.output.starts_with("0 converted, 14 unchanged, 6 skipped, 0 failed.\r\n"))
      << second.output;
  expectSame(before, snapshot(file("tree")));
}

// A file the guard refuses leaves no trace either, on the first run too.
TEST_F(SecondRunE2E, RefusedFilesLeaveTheirDirectoryAsItWas) {
  makeDirectory("refused");
  writeFile(file("refused/collides.txt"), "a\xA0z\xBE\r\n");  // in page 2, 0xA0 is a letter
  writeFile(file("refused/plain.txt"), "plain\r\n");
  ageDirectories("refused");
  const auto before = snapshot(file("refused"));
  for (int run = 0; run < 2; ++run) {
    const ToolResult result = tranko({"-i3", "-o2", "--in-place", "-r", "refused"});
    EXPECT_EQ(result.status, 6);
    EXPECT_TRUE(result.output.starts_with("0 converted, 1 unchanged, 0 skipped, 1 failed.\r\n"))
        << result.output;
    expectSame(before, snapshot(file("refused")));
  }
}

// Into an output tree that already holds the results, nothing is written;
// a result that changed, or a file whose time is not the source's, is
// written again.
TEST_F(SecondRunE2E, IntoAnOutputTreeThatHoldsTheResults) {
  makeTree();
  const std::vector<std::string> args = {"-i:auto", "-o:utf8", "--output-dir=out",
                                         "-r",      "tree",    "-q"};
  const ToolResult first = tranko(args);
  EXPECT_EQ(first.status, 2) << first.output;  // the mixed file
  EXPECT_EQ(readFile(file("out/tree/pages/kam.txt")), readFile(kArchive + "poznamky.txt"));
  const auto sources = snapshot(file("tree"));

  ageDirectories("out");
  const auto before = snapshot(file("out"));
  const ToolResult second = tranko(args);
  EXPECT_EQ(second.output, first.output);
  expectSame(before, snapshot(file("out")));
  expectSame(sources, snapshot(file("tree")));

  writeFile(file("tree/other/ascii.txt"), "other text\r\n");
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file("out/tree/utf8/plain.txt").c_str(), past, 0), 0);
  EXPECT_EQ(tranko(args).status, 2);
  EXPECT_EQ(readFile(file("out/tree/other/ascii.txt")), "other text\r\n");
  struct stat source, result;
  ASSERT_EQ(::stat(file("tree/utf8/plain.txt").c_str(), &source), 0);
  ASSERT_EQ(::stat(file("out/tree/utf8/plain.txt").c_str(), &result), 0);
  EXPECT_EQ(result.st_mtim.tv_sec, source.st_mtim.tv_sec);
  EXPECT_EQ(result.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
}

// A result that agrees with the old file for a block or more and then
// differs starts with the part that agreed, copied from the old file.
TEST_F(SecondRunE2E, ResultsThatDifferAfterTheFirstBlock) {
  const std::string start(100000, 'a');  // longer than a block
  writeFile(file("in place.txt"), start + kPage1);
  EXPECT_EQ(tranko({"-i1", "-o2", "--in-place", "in place.txt"}).status, 0);
  EXPECT_EQ(readFile(file("in place.txt")), start + kPage2);

  makeDirectory("source");
  writeFile(file("source/a.txt"), start + kPage1);
  struct Case {
    const char* what;
    std::string old;
  };
  const std::vector<Case> cases = {
      {"differs at the end", start + kPage1},
      {"longer than the result", start + kPage2 + "more"},
      {"shorter than the result", start},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(file("out"));
    makeDirectory("out");
    makeDirectory("out/source");
    writeFile(file("out/source/a.txt"), c.old);
    EXPECT_EQ(tranko({"-i1", "-o2", "--output-dir=out", "-r", "source"}).status, 0) << c.what;
    EXPECT_EQ(readFile(file("out/source/a.txt")), start + kPage2) << c.what;
  }
}

// Where unnamed files cannot be had, results go through named temporary
// files: converted as before, nothing left behind, and a file that already
// holds its result still leaves its directory untouched.
TEST_F(SecondRunE2E, NamedTemporaryFilesWhereUnnamedOnesCannotBeHad) {
  RunSettings conversion;
  conversion.inputPage = 1;
  conversion.outputPage = 2;
  ArchiveSettings archive;
  archive.inPlace = true;
  std::atomic<bool> stop{false};
  const ArchiveContext context{conversion, archive, stop};
  RunState worker;
  ASSERT_TRUE(reserveBuffers(worker));
  worker.unnamedTemporaries = false;
  const auto convert = [&](const std::string& name, std::uint64_t number) {
    return convertEntry({.kind = WalkEntry::Kind::File, .path = file("dir/" + name)}, number,
                        context, worker);
  };

  makeDirectory("dir");
  writeFile(file("dir/plain.txt"), "plain\r\n");
  writeFile(file("dir/letters.txt"), kPage1);
  writeFile(file("dir/refused.txt"), "a\xB5\r\n");  // no letter in page 1, one in 2
  ageDirectories("dir");
  const auto before = snapshot(file("dir"));
  EXPECT_EQ(convert("plain.txt", 1).outcome, FileOutcome::Unchanged);
  expectSame(before, snapshot(file("dir")));

  EXPECT_EQ(convert("letters.txt", 2).outcome, FileOutcome::Converted);
  EXPECT_EQ(convert("refused.txt", 3).outcome, FileOutcome::Failed);
  EXPECT_EQ(readFile(file("dir/letters.txt")), kPage2);
  EXPECT_EQ(readFile(file("dir/refused.txt")), "a\xB5\r\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file("dir"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"letters.txt", "plain.txt", "refused.txt"}));
}

}  // namespace
}  // namespace tranko
