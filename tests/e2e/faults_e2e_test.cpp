// Faults injected into runs of the built program, one at a time: a disk that
// fills up, a temporary file that cannot be created, an input that cannot be
// opened or shrinks while it is read, a target that is a directory, a process
// killed part-way, and hostile file names. Whatever happens, the input and an
// existing target keep every byte, the status and the message say what went
// wrong, and the temporary file holds exactly what had been written when the
// fault struck.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "support/tool_test.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

using testing::exists;
using testing::kPage1;
using testing::kPage2;
using testing::modeOf;
using testing::readFile;
using testing::ToolResult;
using testing::writeFile;

using FaultsE2E = testing::ToolTest;

constexpr const char* kTemporary = "TRANKO.#$-";
constexpr const char* kWriteFailure = "Write device error - space ?\r\n";
constexpr const char* kCreateFailure = "Write device error - cannot create the output file.\r\n";
const std::string kOldTarget = "old target\r\n";

// The line of kPage1 as TeX.
const std::string kTeX = "z\\v{z}l\\softt{}\r\n";

std::string repeat(const std::string& unit, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += unit;
  return result;
}

// 150000 bytes: blocks of 60000, 60000 and 30000.
const std::string kThreeBlocks = repeat(kPage1, 25000);
const std::string kThreeBlocksConverted = repeat(kPage2, 25000);

// Every entry under the directory, by its path relative to it.
std::set<std::string> entriesOf(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // Lexically: relative() would resolve a symbolic link into its target.
    names.insert(entry.path().lexically_relative(directory).string());
  }
  return names;
}

// Whether the file holds exactly these bytes. A mismatch is told by the sizes
// and the first byte that differs: a line diff of two large files would take
// far too long.
::testing::AssertionResult holds(const std::string& path, const std::string& expected) {
  if (!exists(path)) return ::testing::AssertionFailure() << path << " does not exist";
  const std::string actual = readFile(path);
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto [differing, unused] = std::mismatch(
      actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin());
  const std::size_t at = differing - actual.begin();
  auto failure = ::testing::AssertionFailure();
  failure << path << " holds " << actual.size() << " bytes where " << expected.size()
          << " are expected; ";
  if (at < std::min(actual.size(), expected.size())) {
    failure << "byte " << at << " is " << int(std::uint8_t(actual[at])) << " instead of "
            << int(std::uint8_t(expected[at]));
  } else {
    failure << "the first " << at << " bytes agree";
  }
  return failure;
}

// What a case makes in the scratch directory before the run, in this order.
enum EntryKind { kFile, kDirectory, kLink, kFifo, kReadOnly };
struct Entry {
  EntryKind kind;
  std::string name;
  std::string content;  // the bytes of a file, where a link points
};

struct FailureCase {
  std::string what;
  std::vector<Entry> before;
  std::vector<std::string> args;
  std::optional<std::uint64_t> fileSizeLimit;  // stands for a full disk
  int status;
  std::string message;
  // The files that must then hold exactly these bytes. Besides them the
  // directory must hold what the case made before the run, and nothing else.
  std::vector<std::pair<std::string, std::string>> after;
  std::vector<std::pair<std::string, mode_t>> modes;  // permission bits of entries afterwards
  bool needsPermissions = false;                      // root is not bound by them
};

std::string normalName(const std::string& name) {
  return std::filesystem::path(name).lexically_normal().string();
}

// A run that fails at the write, at the creation of the temporary file, at
// the opening of the input, or at the final rename: the status and the
// message say which, the input and an existing target keep every byte, and
// nothing is left behind but what the case lists.
// Every failure with the entries before it, the run, and what must hold after it.
std::vector<FailureCase> failureCases() {
  // The file-size limit of the child stands for a full disk: a write reaches
  // the limit, the next one fails. The temporary file must hold the output up
  // to that point, `result` being the complete output the run would have
  // written.
  const auto diskFull = [](const std::string& where, std::uint64_t limit, const std::string& input,
                           const std::string& outputPage, bool inPlace, const std::string& result) {
    EXPECT_LT(limit, result.size()) << where;  // else the disk would not fill up
    FailureCase c = {
        .what = "a full disk " + where,
        .before = {{kFile, "a.txt", input}},
        .args = {"-i1", outputPage, "a.txt"},
        .fileSizeLimit = limit,
        .status = 6,
        .message = kWriteFailure,
        .after = {{"a.txt", input}, {kTemporary, result.substr(0, limit)}},
        .modes = {{kTemporary, 0600}},  // never finished, so never opened up
    };
    if (!inPlace) {
      c.before.push_back({kFile, "b.txt", kOldTarget});
      c.args.push_back("b.txt");
      c.after.push_back({"b.txt", kOldTarget});
    }
    return c;
  };
  const std::string preamble(kPreamble);
  // Names that look like an option and like format strings.
  const std::string hostile = "./-x %s\n";
  const std::vector<FailureCase> cases = {
      diskFull("before the first byte", 0, kThreeBlocks, "-o2", false, kThreeBlocksConverted),
      diskFull("inside the first block", 1000, kThreeBlocks, "-o2", true, kThreeBlocksConverted),
      diskFull("at the end of the first block", 60000, kThreeBlocks, "-o2", false,
               kThreeBlocksConverted),
      diskFull("inside the second of two blocks", 65536, repeat(kPage1, 20000), "-o2", false,
               repeat(kPage2, 20000)),
      diskFull("inside the last block", 140000, kThreeBlocks, "-o2", true, kThreeBlocksConverted),
      diskFull("inside the TeX preamble", 100, "", "-o0", false, preamble),
      diskFull("right after the TeX preamble", 348, repeat(kPage1, 100), "-o0", true,
               preamble + repeat(kTeX, 100)),

      {.what = "the temporary name taken by a directory",
       .before = {{kFile, "a.txt", kPage1},
                  {kDirectory, kTemporary},
                  {kFile, "TRANKO.#$-/inside", "x"}},
       .args = {"-i1", "-o2", "a.txt"},
       .status = 6,
       .message = kCreateFailure,
       .after = {{"a.txt", kPage1}, {"TRANKO.#$-/inside", "x"}}},
      {.what = "the temporary file in a directory that does not exist",
       .before = {{kFile, "a.txt", kPage1}},
       .args = {"-i1", "-o2", "a.txt", "missing/b.txt"},
       .status = 6,
       .message = kCreateFailure,
       .after = {{"a.txt", kPage1}}},
      {.what = "the temporary file beside a target in a directory that is not writable",
       .before = {{kFile, "a.txt", kPage1},
                  {kDirectory, "locked"},
                  {kFile, "locked/b.txt", kPage1},
                  {kReadOnly, "locked"}},
       .args = {"-i1", "-o2", "a.txt", "locked/b.txt"},
       .status = 6,
       .message = kCreateFailure,
       .after = {{"a.txt", kPage1}, {"locked/b.txt", kPage1}},
       .needsPermissions = true},
      {.what = "the temporary file beside an input converted in place in a directory that is not "
               "writable",
       .before = {{kFile, "a.txt", kPage1},
                  {kDirectory, "locked"},
                  {kFile, "locked/b.txt", kPage1},
                  {kReadOnly, "locked"}},
       .args = {"-i1", "-o2", "locked/b.txt"},
       .status = 6,
       .message = kCreateFailure,
       .after = {{"a.txt", kPage1}, {"locked/b.txt", kPage1}},
       .needsPermissions = true},

      {.what = "an input that is a directory",
       .before = {{kDirectory, "folder"}},
       .args = {"-i1", "-o2", "folder"},
       .status = 3,
       .message = "Cannot open input file folder: Is a directory\r\n"},
      {.what = "an input that is a directory of a hostile name, named escaped",
       .before = {{kDirectory, hostile}},
       .args = {"-i1", "-o2", hostile},
       .status = 3,
       .message = "Cannot open input file './-x %s\\n': Is a directory\r\n"},
      {.what = "an input that is a dangling link, in place",
       .before = {{kLink, "dangling", "nowhere"}},
       .args = {"-i1", "-o2", "dangling"},
       .status = 3,
       .message = "Cannot open input file dangling: No such file or directory\r\n"},
      {.what = "an input that is a dangling link, into an existing target",
       .before = {{kLink, "dangling", "nowhere"}, {kFile, "b.txt", kOldTarget}},
       .args = {"-i1", "-o2", "dangling", "b.txt"},
       .status = 3,
       .message = "Cannot open input file dangling: No such file or directory\r\n",
       .after = {{"b.txt", kOldTarget}}},
      {.what = "an input that is a FIFO",
       .before = {{kFifo, "fifo"}},
       .args = {"-i1", "-o2", "fifo"},
       .status = 3,
       .message = "Cannot open input file fifo: not a regular file\r\n"},

      {.what = "a target that is a FIFO, which a rename would replace by a plain file",
       .before = {{kFile, "a.txt", kPage1}, {kFifo, "fifo"}},
       .args = {"-i1", "-o2", "a.txt", "fifo"},
       .status = 6,
       .message = "Cannot write fifo: not a regular file; write to standard output (-) and "
                  "redirect it there.\r\n",
       .after = {{"a.txt", kPage1}}},
      {.what = "a target that is a link to a FIFO",
       .before = {{kFile, "a.txt", kPage1}, {kFifo, "fifo"}, {kLink, "link", "fifo"}},
       .args = {"-i1", "-o2", "a.txt", "link"},
       .status = 6,
       .message = "Cannot write link: not a regular file; write to standard output (-) and "
                  "redirect it there.\r\n",
       .after = {{"a.txt", kPage1}}},
      {.what = "a target that is a directory",
       .before = {{kFile, "a.txt", kPage1}, {kDirectory, "target"}},
       .args = {"-i1", "-o2", "a.txt", "target"},
       .status = 6,
       .message = "Cannot rename TRANKO.#$- to target: Is a directory\r\n",
       .after = {{kTemporary, kPage2}, {"a.txt", kPage1}}},
      {.what = "a target that is a directory of a hostile name, in a folder of one, named escaped",
       .before = {{kDirectory, hostile},
                  {kDirectory, hostile + "/%n target"},
                  {kFile, "a.txt", kPage1}},
       .args = {"-i1", "-o2", "a.txt", hostile + "/%n target"},
       .status = 6,
       .message = "Cannot rename './-x %s\\n/TRANKO.#$-' to './-x %s\\n/%n target': Is a "
                  "directory\r\n",
       .after = {{hostile + "/" + kTemporary, kPage2}, {"a.txt", kPage1}}},
  };
  return cases;
}

class FailureTable : public testing::ToolTest {
 protected:
  // Runs the cases that do or do not need permissions to bind.
  void expectFailures(bool withPermissions);
};

void FailureTable::expectFailures(bool withPermissions) {
  const std::vector<FailureCase> cases = failureCases();
  ASSERT_FALSE(HasFailure()) << "the table of cases is wrong";
  for (const FailureCase& c : cases) {
    if (c.needsPermissions != withPermissions) continue;
    SCOPED_TRACE(c.what);
    renewDirectory();
    std::set<std::string> entries;
    for (const Entry& entry : c.before) {
      const std::string path = file(entry.name);
      switch (entry.kind) {
        case kFile:
          writeFile(path, entry.content);
          break;
        case kDirectory:
          ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << entry.name;
          break;
        case kLink:
          ASSERT_EQ(::symlink(entry.content.c_str(), path.c_str()), 0) << entry.name;
          break;
        case kFifo:
          ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << entry.name;
          break;
        case kReadOnly:
          ASSERT_EQ(::chmod(path.c_str(), 0555), 0) << entry.name;
          break;
      }
      entries.insert(normalName(entry.name));
    }
    for (const auto& [name, content] : c.after) entries.insert(normalName(name));

    const ToolResult result = tranko(c.args, {.fileSizeLimit = c.fileSizeLimit});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.message);
    for (const auto& [name, content] : c.after) EXPECT_TRUE(holds(file(name), content));
    for (const auto& [name, mode] : c.modes) EXPECT_EQ(modeOf(file(name)), mode) << name;
    EXPECT_EQ(entriesOf(directory()), entries);
  }
}

TEST_F(FailureTable, EveryFailureKeepsTheFilesAndSaysWhatWentWrong) {
  expectFailures(false);
}

TEST_F(FailureTable, DirectoriesThatCannotBeWrittenKeepTheFilesToo) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  expectFailures(true);
}

// What a traced child is about to do: read or write the file at `path` (as
// the kernel names it), for the `count`-th time on that file, counted from 1.
struct FileCall {
  bool write;
  std::string path;
  std::uint64_t count;
};
enum class Verdict { GoOn, Release, Kill };

// Runs the built program stopped at the entry of every read and write it
// makes, and lets `watch` act there: change the files, let the program run
// on untraced, or kill it. This puts a fault at an exact point of the run
// without timing: a FIFO input is refused as not a regular file, and
// truncating or killing from outside while the program runs would race with
// it. Gives nothing when the system does not allow tracing system calls.
std::optional<ToolResult> traceTool(const std::string& directory,
                                    const std::vector<std::string>& args,
                                    const std::function<Verdict(const FileCall&)>& watch) {
  const auto [child, output] = testing::forkWithOutputPipe();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::raise(SIGSTOP);  // waits until the tracer has set its options
    testing::execTool(args);
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  if (!WIFSTOPPED(wstatus)) {
    ::close(output);
    return std::nullopt;
  }
  // The threads the program starts are traced too: the output may be
  // written by a thread of its own.
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE);

  std::map<std::string, std::uint64_t> calls;
  bool releasing = false;  // every thread that stops from now on is let go
  bool killed = false;
  bool resume = true;
  pid_t stopped = child;
  int signal = 0;
  while (true) {
    if (resume && !killed) {
      ::ptrace(releasing ? PTRACE_DETACH : PTRACE_SYSCALL, stopped, nullptr, signal);
    }
    resume = true;
    signal = 0;
    stopped = ::waitpid(-1, &wstatus, __WALL);
    if (stopped < 0) break;
    if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) {
      if (stopped == child) break;
      resume = false;  // a thread that ended
      continue;
    }
    if (wstatus >> 16 != 0) continue;  // a new thread was started: it stops on its own
    if (WSTOPSIG(wstatus) != (SIGTRAP | 0x80)) {
      // The stop after exec and a new thread's first stop are the tracer's,
      // every other signal the child's.
      if (WSTOPSIG(wstatus) != SIGTRAP && WSTOPSIG(wstatus) != SIGSTOP) signal = WSTOPSIG(wstatus);
      continue;
    }
    if (releasing) continue;
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, stopped, sizeof info, &info) <= 0) {
      // A kernel too old to describe the call: the test cannot place its fault.
      ::kill(child, SIGKILL);
      while (::waitpid(child, &wstatus, __WALL) == child && !WIFEXITED(wstatus) &&
             !WIFSIGNALED(wstatus)) {
      }
      ::close(output);
      return std::nullopt;
    }
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY ||
        (info.entry.nr != SYS_read && info.entry.nr != SYS_write)) {
      continue;
    }
    const std::string fd = "/proc/" + std::to_string(child) + "/fd/" +
                           std::to_string(static_cast<int>(info.entry.args[0]));
    std::error_code error;
    const std::string path = std::filesystem::read_symlink(fd, error).string();
    if (error) continue;
    const Verdict verdict = watch({info.entry.nr == SYS_write, path, ++calls[path]});
    if (verdict == Verdict::Release) {
      releasing = true;
    } else if (verdict == Verdict::Kill) {
      ::kill(child, SIGKILL);
      killed = true;
    }
  }
  ToolResult result;
  result.output = testing::readAll(output);
  ::close(output);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

std::string canonical(const std::string& path) {
  return std::filesystem::weakly_canonical(path).string();
}

// The input is cut short just before the program reads a given block: the
// size it found at the start is no longer there to be read. Done end to end
// through the tracer, since an in-process run cannot be paused between its
// blocks: the whole run must stop at the short read, keep the target, and
// leave in the temporary file the blocks converted before it.
TEST_F(FaultsE2E, InputThatShrinksWhileItIsRead) {
  struct Case {
    std::uint64_t atRead;  // the read of the input before which it shrinks
    bool inPlace;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE("before read " + std::to_string(c.atRead));
    renewDirectory();
    const std::string input = file("a.txt");
    writeFile(input, kThreeBlocks);
    std::vector<std::string> args = {"-i1", "-o2", "a.txt"};
    if (!c.inPlace) {
      writeFile(file("b.txt"), kOldTarget);
      args.push_back("b.txt");
    }
    const std::uint64_t alreadyRead = (c.atRead - 1) * 60000;
    const std::uint64_t kept = alreadyRead + 1000;  // the read gets 1000 bytes, the next none
    const auto result = traceTool(directory(), args, [&](const FileCall& call) {
      if (call.write || call.path != canonical(input) || call.count != c.atRead) {
        return Verdict::GoOn;
      }
      EXPECT_EQ(::truncate(input.c_str(), static_cast<off_t>(kept)), 0);
      return Verdict::Release;
    });
    if (!result) GTEST_SKIP() << "this system does not allow a test to trace a child";
    EXPECT_EQ(result->status, 6);
    EXPECT_EQ(result->output,
              "Cannot read input file a.txt: the file ended before its size was read\r\n");
    EXPECT_TRUE(holds(input, kThreeBlocks.substr(0, kept)));
    if (!c.inPlace) {
      EXPECT_TRUE(holds(file("b.txt"), kOldTarget));
    }
    EXPECT_TRUE(holds(file(kTemporary), kThreeBlocksConverted.substr(0, alreadyRead)));
  }
}

// Killed half-way through a conversion of 50 blocks, just before it writes
// the 25th: the target is the old file and the temporary file holds the first
// 24 blocks of the result.
TEST_F(FaultsE2E, KilledInTheMiddleOfALargeConversion) {
  const std::string input = repeat(kPage1, 500000);
  const std::string converted = repeat(kPage2, 500000);
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "into another file");
    renewDirectory();
    writeFile(file("a.txt"), input);
    std::vector<std::string> args = {"-i1", "-o2", "a.txt"};
    if (!inPlace) {
      writeFile(file("b.txt"), kOldTarget);
      args.push_back("b.txt");
    }
    const std::string temporary = canonical(directory()) + "/" + kTemporary;
    const auto result = traceTool(directory(), args, [&](const FileCall& call) {
      return call.write && call.path == temporary && call.count == 25 ? Verdict::Kill
                                                                      : Verdict::GoOn;
    });
    if (!result) GTEST_SKIP() << "this system does not allow a test to trace a child";
    EXPECT_EQ(result->signal, SIGKILL);
    EXPECT_TRUE(holds(file("a.txt"), input));
    if (!inPlace) {
      EXPECT_TRUE(holds(file("b.txt"), kOldTarget));
    }
    EXPECT_TRUE(holds(file(kTemporary), converted.substr(0, 24 * 60000)));
  }
}

// A second run in the same directory replaces the temporary file while the
// first is still writing: the first must not rename the other's unfinished
// result onto its own target.
TEST_F(FaultsE2E, TemporaryFileReplacedByAnotherRun) {
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "into another file");
    renewDirectory();
    writeFile(file("a.txt"), kThreeBlocks);
    std::vector<std::string> args = {"-i1", "-o2", "a.txt"};
    std::string target = "a.txt";
    if (!inPlace) {
      writeFile(file("b.txt"), kOldTarget);
      args.push_back(target = "b.txt");
    }
    const std::string temporary = canonical(directory()) + "/" + kTemporary;
    const auto result = traceTool(directory(), args, [&](const FileCall& call) {
      if (!call.write || call.path != temporary || call.count != 2) return Verdict::GoOn;
      EXPECT_EQ(::unlink(temporary.c_str()), 0);
      writeFile(temporary, "another run's unfinished result");
      return Verdict::Release;
    });
    if (!result) GTEST_SKIP() << "this system does not allow a test to trace a child";
    EXPECT_EQ(result->status, 6);
    EXPECT_EQ(result->output, "Cannot rename TRANKO.#$- to " + target +
                                  ": the temporary file was replaced by another program\r\n");
    EXPECT_TRUE(holds(file("a.txt"), kThreeBlocks));
    if (!inPlace) {
      EXPECT_TRUE(holds(file("b.txt"), kOldTarget));
    }
    EXPECT_TRUE(holds(file(kTemporary), "another run's unfinished result"));
  }
}

// A dangling link as the target: the result takes the link's name; the file
// it points at is not made. (As the input, see the table of failures.)
TEST_F(FaultsE2E, DanglingLinksAreNeverFollowedToCreateAFile) {
  ASSERT_EQ(::symlink("nowhere", file("dangling").c_str()), 0);
  writeFile(file("a.txt"), kPage1);
  EXPECT_EQ(tranko({"-i1", "-o2", "a.txt", "dangling"}).status, 0);
  EXPECT_FALSE(std::filesystem::is_symlink(file("dangling")));
  EXPECT_TRUE(holds(file("dangling"), kPage2));
  EXPECT_FALSE(exists(file("nowhere")));
}

// Names are taken as they are: no shell, no globbing, no format strings, and
// an argument is an option only when its first character is a dash.
TEST_F(FaultsE2E, HostileNamesConvertLikeAnyOther) {
  struct Case {
    std::string input;
    std::string output;  // empty for an in-place run
  };
  const std::vector<Case> cases = {
      {"my letter.txt", ""},
      {" leading and trailing ", "out put.txt"},
      {"./-o3", ""},  // would ask for page 3 if it were taken as an option
      {"./-i9", "./--"},
      {"\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", "\xFF\xFE\x80.txt"},  // UTF-8, and no UTF-8
      {"line\nbreak\r", "new\nfolder/out put"},
      {"a;b|c&$(x)`y`*?", "%s%n%x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + " to " + ::testing::PrintToString(c.output));
    renewDirectory();
    writeFile(file(c.input), kPage1);
    std::set<std::string> expected = {std::filesystem::path(c.input).lexically_normal().string()};
    std::vector<std::string> args = {"-i1", "-o2", c.input};
    const std::string target = c.output.empty() ? c.input : c.output;
    if (!c.output.empty()) {
      const std::string folder = std::filesystem::path(c.output).parent_path().string();
      if (!folder.empty() && folder != ".") {
        ASSERT_EQ(::mkdir(file(folder).c_str(), 0755), 0);
        expected.insert(folder);
      }
      expected.insert(std::filesystem::path(c.output).lexically_normal().string());
      args.push_back(c.output);
    }
    const ToolResult result = tranko(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(holds(file(target), kPage2));
    if (!c.output.empty()) {
      EXPECT_TRUE(holds(file(c.input), kPage1));
    }
    EXPECT_EQ(entriesOf(directory()), expected);
  }
}

}  // namespace
}  // namespace tranko
