// Helpers for the end-to-end tests: a fresh scratch directory, file access,
// and a way to run the built program and see what it did.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tranko::testing {

struct ToolResult {
  int status = -1;     // exit status, or -1 when the process did not exit normally
  int signal = 0;      // the signal that ended it, if any
  std::string output;  // everything it wrote to standard output
  std::string errors;  // everything it wrote to standard error
};

struct ToolOptions {
  std::string directory;  // working directory of the child
  // RLIMIT_FSIZE in bytes when given, 0 included (SIGXFSZ is ignored)
  std::optional<std::uint64_t> fileSizeLimit;
  mode_t umask = 022;
  // Standard input: a pipe that gets these bytes, in writes of `inputPiece`
  // bytes each (all at once when 0), or that `feedInput` writes into; else
  // the test's own standard input.
  std::optional<std::string> input;
  std::size_t inputPiece = 0;
  std::function<void(int fd)> feedInput;
  std::string inputFile;  // or this file, opened for reading
  // Standard output: this file when it is named, opened with these flags
  // (then `output` stays empty); else a pipe whose bytes go to `takeOutput`
  // when it is set, which closes the pipe by giving false, or into `output`.
  std::string outputFile;
  int outputFlags = O_WRONLY | O_CREAT | O_TRUNC;
  std::function<bool(std::string_view bytes)> takeOutput;
};

// Forks; the child's standard output goes into a pipe. The child gets pid 0,
// the parent the child's pid and the pipe's reading end.
struct ChildProcess {
  pid_t pid;
  int output;
};
ChildProcess forkWithOutputPipe();

// In a forked child: runs the built program with these arguments in its place.
[[noreturn]] void execTool(const std::vector<std::string>& args);

// Everything that can be read from the descriptor until its end.
std::string readAll(int fd);

// Runs the built program with these arguments.
ToolResult runTool(const std::vector<std::string>& args, const ToolOptions& options);

// A fresh directory, removed at the end with everything in it.
class ScratchDirectory {
 public:
  // Under the system's temporary directory.
  ScratchDirectory();
  // Under `base`; throws when it cannot be made there.
  explicit ScratchDirectory(const std::string& base);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);  // any entry, a dangling link included

// Bytes from a list of values, for writing fixtures as codes.
std::string bytes(std::initializer_list<int> values);

// The bytes of a UTF-8 literal (u8"..."), as a std::string.
std::string utf8(std::u8string_view text);

// A command line as a test writes it, split at its blanks.
std::vector<std::string> argsOf(const std::string& line);

}  // namespace tranko::testing
