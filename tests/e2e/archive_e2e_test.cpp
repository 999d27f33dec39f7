// Archive runs: many files and trees in one run, in place or into an output
// directory, in parallel, with the summary, the lines and the report in walk
// order; nothing lost on a full disk, a signal or a file that changes.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/usage.h"
#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;
using testing::exists;
using testing::kPage1;
using testing::kPage2;
using testing::readFile;
using testing::ToolResult;
using testing::writeFile;

// An absolute path, so that reading the samples does not depend on the directory a test works in.
const std::string kArchive = std::string(TRANKO_SOURCE_DIR) + "/examples/archive/";
const std::string kUtf8Line = "\xC5\xBEl\xC5\xA5\r\n";  // z caron, l, t caron

// Shared by the tests below: a test lays out files under directory(), names them with file(), runs
// the tool through tranko() with paths relative to that directory, then compares the status, the
// exact output and the bytes left on disk. The helpers fail the test themselves when a system call
// fails.
class ArchiveE2E : public testing::ToolTest {
 protected:
  // Makes one level only, so a parent must be made before its child: "tree" before "tree/sub". The
  // assertion returns from this helper alone; the test itself runs on after the failure is
  // recorded.
  void makeDirectory(const std::string& name) {
    ASSERT_EQ(::mkdir(file(name).c_str(), 0755), 0) << name;
  }
  std::string repeat(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
  }
  // Seconds and nanoseconds in one integer, so that equality also tells apart two times within one
  // second: 5 s and 7 ns give 5000000007.
  std::uint64_t modificationTime(const std::string& name) {
    struct stat info;
    EXPECT_EQ(::stat(file(name).c_str(), &info), 0) << name;
    return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
  }
  // Every line of the report is a JSON object, as python's parser sees it.
  void expectJsonLines(const std::string& name) {
    // The parser raises an exception at the first bad line or at bytes that are not UTF-8, and
    // python then exits with a nonzero status. The name stands in single quotes for the shell, so
    // it must not hold one.
    const std::string check =
        "python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1], "
        "encoding=\"utf-8\")]' '" +
        file(name) + "'";
    // Without python3 the check is left out rather than failed, since the tool itself does not
    // need it.
    if (std::system("python3 -c '' 2>/dev/null") != 0) return;
    EXPECT_EQ(std::system(check.c_str()), 0) << readFile(file(name));
  }
  // The file in UTF-8, as the program converts it from the page.
  std::string fromPage(const std::string& page, const std::string& path) {
    // A single-file run to standard output gives the expected text, so the archive run is held to
    // what the plain conversion gives. The scratch file "source" is overwritten by each call and
    // lies outside "tree", where the walk does not meet it.
    writeFile(file("source"), readFile(path));
    return tranko({"-i:" + page, "-o:utf8", "source", "-"}).output;
  }
  // Looks through the whole test directory, not just the converted tree, and goes by the name's
  // prefix. An empty result means that no run has left a half-written file behind.
  std::vector<std::string> temporaries() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory())) {
      if (entry.path().filename().string().starts_with("TRANKO.#$-")) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }
};

// A tree with one file of every kind; each row is a file, what it holds
// before, what it holds after, and its line in the report.
TEST_F(ArchiveE2E, EveryKindOfFileInATree) {
  struct Row {
    std::string name;
    std::string before;
    std::string after;
    std::string report;  // the line, or empty for one not to check whole
  };
  // Two samples in different encodings: the first is expected to be guessed as kam, the second is
  // in UTF-8 already and must come out unchanged.
  const std::string kamenicky = readFile(kArchive + "dopis.txt");
  const std::string utf8 = readFile(kArchive + "poznamky.txt");
  writeFile(file("letter"), kamenicky);
  const std::string kamenickyInUtf8 = tranko({"-i:kam", "-o:utf8", "letter", "-"}).output;
  // Text of two pages, kam and then il2, in one file: no single page fits it, so the guess must
  // refuse it and the bytes must stay.
  const std::string mixed = kamenicky + readFile(kArchive + "list.txt");
  const std::vector<Row> rows = {
      {"tree/a b.txt", kamenicky, kamenickyInUtf8,
       R"({"path":"tree/a b.txt","input":"kam","output":"utf8","outcome":"converted","status":0,)"
       R"("counts":{"non_alphabet":0,"collisions":0,"unconvertible":0},"reason":""})"},
      {"tree/b.txt", readFile(kArchive + "list.txt"), fromPage("il2", kArchive + "list.txt"), ""},
      {"tree/bb.txt", readFile(kArchive + "zapis.txt"), fromPage("cp1250", kArchive + "zapis.txt"),
       ""},
      {"tree/binary.dat", bytes({'P', 'K', 3, 4, 0, 0}), bytes({'P', 'K', 3, 4, 0, 0}),
       R"({"path":"tree/binary.dat","input":"binary","output":"utf8","outcome":"skipped",)"
       R"("status":0,"counts":{"non_alphabet":0,"collisions":0,"unconvertible":0},)"
       R"("reason":"not text"})"},
      {"tree/mixed.txt", mixed, mixed, ""},
      {"tree/notes.txt", utf8, utf8,
       R"({"path":"tree/notes.txt","input":"utf8","output":"utf8","outcome":"unchanged",)"
       R"("status":0,"counts":{"non_alphabet":0,"collisions":0,"unconvertible":0},"reason":""})"},
      {"tree/sub/line\nbreak.txt", kamenicky, kamenickyInUtf8, ""},
      {"tree/sub/\xFF.txt", kamenicky, kamenickyInUtf8,
       R"({"path":"tree/sub/)"
       "\xEF\xBF\xBD"
       R"(.txt","path_hex":"747265652f7375622fff2e747874","input":"kam","output":"utf8",)"
       R"("outcome":"converted","status":0,)"
       R"("counts":{"non_alphabet":0,"collisions":0,"unconvertible":0},"reason":""})"},
  };
  makeDirectory("tree");
  makeDirectory("tree/sub");
  for (const Row& row : rows) writeFile(file(row.name), row.before);
  // Opening a fifo to read normally blocks until a writer comes, and none does here. The run must
  // tell what it is without waiting on it.
  ASSERT_EQ(::mkfifo(file("tree/fifo").c_str(), 0644), 0);
  // The target is relative to the link's own directory, so the link leads to "tree/a b.txt", which
  // the walk also meets under its own name.
  ASSERT_EQ(::symlink("a b.txt", file("tree/link.txt").c_str()), 0);

  // The report is written beside "tree", not in it, so it cannot become one of the files walked.
  const ToolResult result =
      tranko({"-i:auto", "-o:utf8", "--in-place", "-r", "tree", "--report=report.jsonl"});
  EXPECT_EQ(result.status, 2);  // the mixed file
  for (const Row& row : rows) EXPECT_EQ(readFile(file(row.name)), row.after) << row.name;
  EXPECT_TRUE(std::filesystem::is_symlink(file("tree/link.txt")));
  // The counts add up to ten: eight rows, the fifo and the link. The converted files and the
  // unchanged one get no line of their own here, since nothing about them needs attention.
  EXPECT_EQ(result.output,
            "5 converted, 1 unchanged, 4 skipped, 0 failed.\r\n"
            "tree/binary.dat: skipped: not text\r\n"
            "tree/fifo: skipped: not a regular file\r\n"
            "tree/link.txt: skipped: a symbolic link, not followed\r\n"
            "tree/mixed.txt: skipped: the page cannot be guessed (mixed); give it with -i\r\n");
  EXPECT_EQ(result.errors, "");  // no progress line off a terminal

  std::vector<std::string> lines;
  std::istringstream report(readFile(file("report.jsonl")));
  for (std::string line; std::getline(report, line);) lines.push_back(line);
  // The line feed in "line\nbreak.txt" has to be escaped in the report; written as it is, it would
  // cut a record in two and give eleven lines.
  ASSERT_EQ(lines.size(), 10u);  // every entry, in walk order
  EXPECT_EQ(lines[0], rows[0].report);
  EXPECT_EQ(lines[3], rows[3].report);
  EXPECT_EQ(lines[7], rows[5].report);
  // In the raw string the backslash and the n are two characters, the JSON escape, not a line
  // feed.
  EXPECT_TRUE(lines[8].starts_with(R"({"path":"tree/sub/line\nbreak.txt")")) << lines[8];
  EXPECT_EQ(lines[9], rows[7].report);
  expectJsonLines("report.jsonl");
  EXPECT_TRUE(temporaries().empty());

  // A second run over the converted tree changes nothing.
  const std::uint64_t time = modificationTime("tree/a b.txt");
  // The five files converted before are now UTF-8 and join notes.txt, hence six unchanged. The
  // mixed file is refused again, so the status is 2 again; -q does not take away the summary.
  const ToolResult again = tranko({"-i:auto", "-o:utf8", "--in-place", "-r", "tree", "-q"});
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(again.output.starts_with("0 converted, 6 unchanged, 4 skipped, 0 failed.\r\n"))
      << again.output;
  EXPECT_EQ(modificationTime("tree/a b.txt"), time);
}

// What the guard refuses is left as it was and listed with its counts; a
// file that cannot be converted back does not stop the others.
TEST_F(ArchiveE2E, RefusedFilesStayAsTheyWere) {
  // The literal is cut after \xA0 because a hex escape takes in as many hex digits as follow:
  // "\xA0b" would be read as one escape and swallow the letter b.
  const std::string collides =
      "a\xA0"
      "b\r\n";  // in page 3 a no-break space; in page 2 a letter
  writeFile(file("bad.txt"), collides);
  writeFile(file("good.txt"), bytes({'z', 0xBE, 'l', 0xBB, '\r', '\n'}));  // page 3
  writeFile(file("warn.txt"), bytes({'z', 0xBE, 0xB0, '\r', '\n'}));       // 0xB0: no letter
  // The refused file comes first, so the two after it show that the run went on. A warning does
  // not stop a conversion: warn.txt is counted among the two converted and listed only for its
  // count.
  const ToolResult result = tranko({"-i3", "-o2", "--in-place", "bad.txt", "good.txt", "warn.txt"});
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.output,
            "2 converted, 0 unchanged, 0 skipped, 1 failed.\r\n"
            "bad.txt: failed: 1 character(s) would look like letters of the output page; left "
            "as it was\r\n"
            "warn.txt: converted: 1 non-alphabet character(s) passed through unchanged\r\n");
  EXPECT_EQ(readFile(file("bad.txt")), collides);
  EXPECT_EQ(readFile(file("good.txt")), kPage2);
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(ArchiveE2E, OutputDirectoryMirrorsTheArguments) {
  makeDirectory("old");
  makeDirectory("old/deep");
  writeFile(file("old/deep/a.txt"), kPage1);
  writeFile(file("b.txt"), kPage1);
  ASSERT_EQ(::chmod(file("b.txt").c_str(), 0640), 0);
  // The output directory does not exist yet, nor does its parent. A dry run must give the counts
  // of a real one and still create neither level.
  const ToolResult dry =
      tranko({"-i1", "-o2", "--output-dir=new/utf", "-r", "old", "b.txt", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.output,
            "2 converted, 0 unchanged, 0 skipped, 0 failed (a dry run: nothing was "
            "written).\r\n");
  EXPECT_FALSE(exists(file("new")));

  const std::uint64_t time = modificationTime("b.txt");
  // The path of an argument is kept below the output directory: old/deep/a.txt goes to
  // new/utf/old/deep/a.txt, not to new/utf/deep/a.txt.
  const ToolResult result = tranko({"-i1", "-o2", "--output-dir=new/utf", "-r", "old", "b.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(file("new/utf/old/deep/a.txt")), kPage2);
  EXPECT_EQ(readFile(file("new/utf/b.txt")), kPage2);
  EXPECT_EQ(readFile(file("b.txt")), kPage1);  // the sources stay
  // The mode and the time come from the source, not from the moment of writing, so both were set
  // or read before the run.
  EXPECT_EQ(testing::modeOf(file("new/utf/b.txt")), 0640u);
  EXPECT_EQ(modificationTime("new/utf/b.txt"), time);

  // Two arguments for one place: refused before anything is written.
  std::filesystem::remove_all(file("new"));
  // The two arguments differ as text, but old/../b.txt comes down to b.txt, so both lead to
  // new/b.txt. The clash has to be found on the resolved output paths.
  const ToolResult clash = tranko({"-i1", "-o2", "--output-dir=new", "b.txt", "old/../b.txt"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.output,
            "Cannot convert b.txt and old/../b.txt: both would be written to "
            "new/b.txt.\r\n");
  // The directory of the earlier run was removed above, so its absence here shows that the clash
  // stopped the run before it made anything.
  EXPECT_FALSE(exists(file("new")));
}

TEST_F(ArchiveE2E, WhatIsKeptInPlace) {
  writeFile(file("target.txt"), kPage1);
  // An unusual mode on purpose: a new file under the common umask 022 would get 0644, so finding
  // 0604 afterwards means that the mode was carried over.
  ASSERT_EQ(::chmod(file("target.txt").c_str(), 0604), 0);
  const std::uint64_t time = modificationTime("target.txt");
  ASSERT_EQ(::symlink("target.txt", file("link.txt").c_str()), 0);
  writeFile(file("hard.txt"), kPage1);
  // Now two names share one file. Putting a new file in place of "hard.txt" would leave "second
  // name" with the old text, which is why the run skips it.
  ASSERT_EQ(::link(file("hard.txt").c_str(), file("second name").c_str()), 0);
  makeDirectory("folder");

  const ToolResult result = tranko({"-i1", "-o2", "--in-place", "link.txt", "hard.txt", "folder"});
  // The status is 6 although the summary counts no failure: a skipped argument can set the status
  // too.
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.output,
            "1 converted, 0 unchanged, 2 skipped, 0 failed.\r\n"
            "hard.txt: skipped: 2 hard links; a new file would part them\r\n"
            "folder: skipped: a directory; give -r to convert the files in it\r\n");
  // Replacing the name "link.txt" itself would have turned the link into a regular file. The link
  // has to stay and the file it leads to has to change.
  EXPECT_TRUE(std::filesystem::is_symlink(file("link.txt")));
  EXPECT_EQ(readFile(file("target.txt")), kPage2);
  EXPECT_EQ(testing::modeOf(file("target.txt")), 0604u);
  EXPECT_EQ(modificationTime("target.txt"), time);
  EXPECT_EQ(readFile(file("hard.txt")), kPage1);

  // A single run in place keeps the link too.
  EXPECT_EQ(tranko({"-i2", "-o3", "link.txt"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(file("link.txt")));
  // The target has now gone through two runs, from page 1 to page 2 and from page 2 to page 3;
  // these are the page 3 bytes of the same text.
  EXPECT_EQ(readFile(file("target.txt")), bytes({'z', 0xBE, 'l', 0xBB, '\r', '\n'}));
}

// The number of jobs may change the speed, but not the status, the output, the order of the report
// or the files. The same tree is converted with one job and with eight, and the results are
// compared.
TEST_F(ArchiveE2E, ManyJobsGiveWhatOneGives) {
  makeDirectory("tree");
  for (int d = 0; d < 6; ++d) {
    makeDirectory("tree/d" + std::to_string(d));
    for (int f = 0; f < 30; ++f) {
      const std::string name = "tree/d" + std::to_string(d) + "/f" + std::to_string(f);
      // Files of every size, some refused, some unchanged.
      std::string text = repeat(kPage1, 1 + (f * 37 % 3000));
      // Files 3, 10, 17 and 24 of a directory get the extra byte. Files 5, 16 and 27 are plain
      // ASCII, the same in both encodings, so they need no change.
      if (f % 7 == 3) text += "\xFF";
      if (f % 11 == 5) text = "plain\r\n";
      writeFile(file(name), text);
    }
  }
  // Copied before the first run, since that run converts "tree" in place and both runs must start
  // from the same bytes.
  std::filesystem::copy(file("tree"), file("copy"), std::filesystem::copy_options::recursive);
  const ToolResult one =
      tranko({"-i1", "-o:utf8", "--in-place", "-r", "tree", "-j1", "--report=one.jsonl"});
  const ToolResult eight =
      tranko({"-i1", "-o:utf8", "--in-place", "-r", "copy", "--jobs=8", "--report=eight.jsonl"});
  EXPECT_EQ(one.status, eight.status);
  // The two outputs may differ only in the name of the tree, so that is made equal first. The loop
  // ends because "tree/" does not contain the text searched for.
  std::string renamed = eight.output;
  for (std::size_t at; (at = renamed.find("copy/")) != std::string::npos;) {
    renamed.replace(at, 5, "tree/");
  }
  EXPECT_EQ(one.output, renamed);
  std::string report = readFile(file("eight.jsonl"));
  // The quote is part of the search, so only a string that begins with the directory's name is
  // changed.
  for (std::size_t at; (at = report.find("\"copy/")) != std::string::npos;) {
    report.replace(at, 6, "\"tree/");
  }
  EXPECT_EQ(readFile(file("one.jsonl")), report);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(file("tree"))) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), file("tree")).string();
    EXPECT_EQ(readFile(entry.path().string()), readFile(file("copy/" + relative))) << relative;
  }
}

// The limit on file size stands in for a full disk. With one job the order is fixed as a, b, c, so
// it is certain that c.txt had not been begun when b.txt failed; with more jobs it might have
// been.
TEST_F(ArchiveE2E, AFullDiskFailsTheFileAtHandAndBeginsNoOther) {
  makeDirectory("tree");
  writeFile(file("tree/a.txt"), kPage1);
  // The line is 6 bytes long, so this file has 120000 bytes against the limit of 50000, while the
  // other two fit easily.
  writeFile(file("tree/b.txt"), repeat(kPage1, 20000));  // over the limit
  writeFile(file("tree/c.txt"), kPage1);
  const ToolResult result =
      tranko({"-i1", "-o2", "--in-place", "-r", "tree", "-j1"}, {.fileSizeLimit = 50000});
  EXPECT_EQ(result.status, 6);
  // A file not begun is counted apart from the failed ones: 1 converted, 1 failed and 1 not begun
  // make up the three files.
  EXPECT_EQ(result.output,
            "1 converted, 0 unchanged, 0 skipped, 1 failed, 1 not begun.\r\n"
            "tree/b.txt: failed: Write device error - space ?\r\n");
  EXPECT_EQ(readFile(file("tree/a.txt")), kPage2);
  EXPECT_EQ(readFile(file("tree/b.txt")), repeat(kPage1, 20000));
  EXPECT_EQ(readFile(file("tree/c.txt")), kPage1);
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(ArchiveE2E, AFileThatGrowsWhileItIsReadIsNotReplaced) {
  const std::string text = repeat(kPage1, 4000000);  // 24 MB: read in hundreds of blocks
  writeFile(file("growing.txt"), text);
  std::atomic<bool> done{false};
  // Nothing between here and join() may leave the test: destroying a thread that has not been
  // joined ends the whole program. That is why the checks come after the join.
  std::thread writer([&] {
    std::ofstream out(file("growing.txt"), std::ios::binary | std::ios::app);
    while (!done.load()) {
      // The flush sends each line to the file at once; held in the stream's buffer, it would not
      // change the file while the tool reads.
      out << kPage1 << std::flush;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const ToolResult result = tranko({"-i1", "-o2", "--in-place", "growing.txt"});
  // Must come before join(), or the writer would loop forever and the join would never return.
  done.store(true);
  writer.join();
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.output,
            "0 converted, 0 unchanged, 0 skipped, 1 failed.\r\n"
            "growing.txt: failed: changed while it was read; left as it was\r\n");
  // The old text is still at the front, in page 1, with the appended lines after it. A replaced
  // file would begin with page 2 bytes.
  EXPECT_TRUE(readFile(file("growing.txt")).starts_with(text));
  EXPECT_TRUE(temporaries().empty());
}

// Threads that cannot be started, at the run's start or part way through
// starting its jobs: the run ends with status 6 and a line on standard error,
// not an abort, and the file is as it was.
TEST_F(ArchiveE2E, ThreadsThatCannotBeStartedEndTheRunBeforeAnyFile) {
  // Root is needed for a second reason: the child below changes to another user, which only a
  // privileged process may do.
  if (::geteuid() != 0) GTEST_SKIP() << "the limit of processes binds only another user";
  writeFile(file("a.txt"), kPage1);
  ::chmod(directory().c_str(), 0777);
  // The process and the signals' thread come first, then the four jobs.
  for (const rlim_t limit : {1, 3}) {
    // With a limit of 1 the process alone fills it, and the signals' thread is refused. With 3
    // there is room for the process, that thread and one job, and the second of the four jobs is
    // refused.
    SCOPED_TRACE(limit);
    testing::ChildProcess child = testing::forkWithOutputPipe();
    if (child.pid == 0) {
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      // LeakSanitizer's check at the end needs a thread of its own, which
      // the limit refuses as well.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const rlimit processes{limit, limit};
      // The order matters: the group is changed before the user, since after setuid the process no
      // longer has the right to change it. Status 127 marks a failed preparation, which the check
      // for status 6 below then shows.
      if (::chdir(directory().c_str()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
          ::setrlimit(RLIMIT_NPROC, &processes) != 0) {
        ::_exit(127);
      }
      testing::execTool({"-i1", "-o2", "--in-place", "a.txt", "-j4"});
    }
    // Read to the end before waiting: a child with more output than the pipe holds would block in
    // its write, and waiting first would then hang both.
    const std::string output = testing::readAll(child.output);
    ::close(child.output);
    int wait = 0;
    ASSERT_EQ(::waitpid(child.pid, &wait, 0), child.pid);
    // An abort ends the process by a signal, so this check alone tells a handled failure from a
    // crash.
    ASSERT_TRUE(WIFEXITED(wait)) << output;
    EXPECT_EQ(WEXITSTATUS(wait), 6) << output;
    EXPECT_TRUE(output.starts_with("Cannot start a thread: ")) << output;
    EXPECT_EQ(readFile(file("a.txt")), kPage1);
  }
}

// Stopped in the middle, by SIGINT or SIGKILL: each file is old or new, and
// a second run finishes the job and leaves no temporary file.
TEST_F(ArchiveE2E, StoppedInTheMiddleOfALargeTree) {
  // At 6 bytes a line a file has 300000 bytes, and 600 of them make 180 MB, enough work for the
  // signal to fall in the middle of the run.
  const std::string old = repeat(kPage1, 50000);
  const std::string converted = repeat(kPage2, 50000);
  constexpr int kFiles = 600;
  for (const int stop : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(stop == SIGINT ? "SIGINT" : "SIGKILL");
    // Called for each signal, so that the second round does not start from the first one's tree. A
    // machine short of room skips the test instead of failing it.
    if (!renewDirectoryWithRoom(1u << 30)) GTEST_SKIP() << "no room for the tree";
    makeDirectory("tree");
    for (int i = 0; i < kFiles; ++i) writeFile(file("tree/f" + std::to_string(i)), old);
    const std::vector<std::string> args = {"-i1", "-o2", "--in-place", "-r", "tree", "-j1"};
    testing::ChildProcess child = testing::forkWithOutputPipe();
    if (child.pid == 0) {
      if (::chdir(directory().c_str()) != 0) ::_exit(127);
      testing::execTool(args);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child.pid, stop);
    const std::string output = testing::readAll(child.output);
    ::close(child.output);
    int wait = 0;
    ASSERT_EQ(::waitpid(child.pid, &wait, 0), child.pid);
    // On a fast machine the run may end within the 50 ms. That is accepted if its status is 0, and
    // the checks of the files below still apply.
    if (WIFEXITED(wait)) {
      EXPECT_EQ(WEXITSTATUS(wait), 0) << "finished before the signal: " << output;
    } else {
      // After SIGINT too the process must end by the signal itself, not by an exit status, so that
      // a calling shell can see that it was interrupted.
      EXPECT_EQ(WTERMSIG(wait), stop);
      // SIGKILL cannot be caught, so only SIGINT gives the tool a chance to print its line and
      // remove its temporary file.
      if (stop == SIGINT) {
        EXPECT_TRUE(output.starts_with("Interrupted:")) << output;
        EXPECT_TRUE(temporaries().empty());
      }
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string content = readFile(file("tree/f" + std::to_string(i)));
      EXPECT_TRUE(content == old || content == converted) << i;
    }
    // The second run converts what the first did not: its page 1 files.
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "tree/f" + std::to_string(i);
      // A file already in page 2 would be misread by a run told -i1, so it is put back to page 1.
      // The second run then starts with nothing but page 1 files.
      if (readFile(file(name)) == converted) writeFile(file(name), old);
    }
    EXPECT_EQ(tranko({"-i1", "-o2", "--in-place", "-r", "tree"}).status, 0);
    // This covers what a killed run may have left: the second run has to clear away temporary
    // files that are not its own.
    EXPECT_TRUE(temporaries().empty());
    for (int i = 0; i < kFiles; ++i) {
      EXPECT_EQ(readFile(file("tree/f" + std::to_string(i))), converted) << i;
    }
  }
}

TEST_F(ArchiveE2E, TheProgressLineIsForATerminalAlone) {
  makeDirectory("tree");
  for (int i = 0; i < 20; ++i) writeFile(file("tree/f" + std::to_string(i)), kPage1);
  for (const bool quiet : {false, true}) {
    int terminal = -1;
    // The child gets a pseudo-terminal as its standard streams, so the tool sees a terminal there;
    // the pipe used by the other tests would not bring out the progress line.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(directory().c_str()) != 0) ::_exit(127);
      // The input and output pages are the same, so all twenty files are unchanged and the summary
      // is the same in both rounds.
      std::vector<std::string> args = {"-i1", "-o1", "--in-place", "-r", "tree"};
      if (quiet) args.push_back("-q");
      testing::execTool(args);
    }
    std::string seen;
    char buffer[4096];
    // When the child has closed its side, Linux reports an error on the terminal rather than an
    // end of file, so any result not above zero ends the loop.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
    ::close(terminal);
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0);
    const std::string summary = "0 converted, 20 unchanged, 0 skipped, 0 failed.";
    if (quiet) {
      // The summary has to be the very first thing seen, which rules out a progress line before
      // it.
      EXPECT_TRUE(seen.starts_with(summary)) << seen;
    } else {
      // Drawn, then cleared before the summary.
      EXPECT_NE(seen.find(" files, "), std::string::npos) << seen;
      // The carriage return goes back to the start of the line and the escape sequence clears it
      // to the end, so no rest of a longer progress line stays behind the summary.
      EXPECT_NE(seen.find("\r\033[K" + summary), std::string::npos) << seen;
    }
  }
}

TEST_F(ArchiveE2E, GuessWalksTreesAndListsInLineFeeds) {
  makeDirectory("tree");
  makeDirectory("tree/sub");
  writeFile(file("tree/sub/b.txt"), readFile(kArchive + "dopis.txt"));
  writeFile(file("tree/a\tb.txt"), readFile(kArchive + "list.txt"));
  ASSERT_EQ(::symlink("sub/b.txt", file("tree/link").c_str()), 0);
  const ToolResult result = tranko({"--guess", "-r", "tree"});
  EXPECT_EQ(result.status, 0);
  // The name with a tab is quoted and escaped so that it stays on one line, the plain name is not.
  // The link gets no line, and the lines end in LF, unlike the CR LF of the conversion summaries.
  EXPECT_EQ(result.output, "'tree/a\\tb.txt': il2\ntree/sub/b.txt: kam\n");
}

// Permissions do not bind root: the case needs another user.
TEST_F(ArchiveE2E, UnreadableFilesAndDirectoriesAreListedAndTheWalkGoesOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  makeDirectory("tree");
  makeDirectory("tree/closed");
  writeFile(file("tree/closed/x.txt"), kPage1);
  writeFile(file("tree/locked.txt"), kPage1);
  writeFile(file("tree/open.txt"), kPage1);
  // With mode 0 the directory can be neither listed nor entered. The mode is given back right
  // after the run, so that x.txt can be checked and the directory removed.
  ASSERT_EQ(::chmod(file("tree/closed").c_str(), 0), 0);
  ASSERT_EQ(::chmod(file("tree/locked.txt").c_str(), 0), 0);
  const ToolResult result = tranko({"-i1", "-o2", "--in-place", "-r", "tree"});
  ::chmod(file("tree/closed").c_str(), 0755);
  EXPECT_EQ(result.status, 3);
  // The closed directory counts as one failure in itself. The file in it is never seen by the
  // walk, so it is in none of the counts.
  EXPECT_EQ(result.output,
            "1 converted, 0 unchanged, 0 skipped, 2 failed.\r\n"
            "tree/closed: failed: Permission denied\r\n"
            "tree/locked.txt: failed: Cannot open input file tree/locked.txt: Permission "
            "denied\r\n");
  EXPECT_EQ(readFile(file("tree/open.txt")), kPage2);
  EXPECT_EQ(readFile(file("tree/closed/x.txt")), kPage1);
}

TEST_F(ArchiveE2E, ArchiveOptionsNeedAnArchiveRun) {
  writeFile(file("a.txt"), kPage1);
  writeFile(file("b.txt"), kPage1);
  writeFile(file("c.txt"), kPage1);
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Command lines that must be refused as a whole. Most are misuse and give status 1; the page
  // that does not exist gives 2.
  const std::vector<Case> cases = {
      {{"-i1", "-o2", "a.txt", "b.txt", "c.txt"}, 1},  // three files want --in-place
      {{"-i1", "-o2", "-r", "a.txt"}, 1},
      {{"-i1", "-o2", "--dry-run", "a.txt"}, 1},
      {{"-i1", "-o2", "--in-place", "-"}, 1},
      {{"-i1", "-o2", "--in-place", "--output-dir=x", "a.txt"}, 1},
      {{"-i1", "-o2", "--in-place", "-j0", "a.txt"}, 1},
      {{"-i1", "-o2", "--in-place", "--jobs=x", "a.txt"}, 1},
      {{"-i1", "-o2", "--in-place"}, 1},
      {{"-i9", "--in-place", "a.txt"}, 2},
      {{"-i1", "-o2", "--in-place", "-x", "a.txt"}, 1},
  };
  for (const Case& c : cases) {
    const ToolResult result = tranko(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    // The output is the usage screen and nothing else, so no summary was printed and no conversion
    // reported before the refusal.
    EXPECT_EQ(result.output, usageScreen()) << ::testing::PrintToString(c.args);
  }
  // Checked once after all the cases: several of them name --in-place and a real file, and none
  // may have touched it.
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(file(name)), kPage1);
}

}  // namespace
}  // namespace tranko
