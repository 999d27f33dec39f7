/*
 * Runs the built program as a child process and collects what it does, next to small helpers for
 * files and arguments. runTool forks, redirects the child's standard streams and lets execTool
 * replace the child; the parent then feeds input and reads errors on two threads while it reads
 * output itself, so that no full pipe can block both sides. It waits for the child and joins the
 * threads before it returns the result.
 */
#include "support/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tranko::testing {

void execTool(const std::vector<std::string>& args) {
  std::string binary = TRANKO_BINARY;
  // The argument array needs writable char pointers, so they point into copies, which must not
  // change before execv.
  std::vector<std::string> copies = args;
  std::vector<char*> argv = {binary.data()};
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  ::_exit(127);
}

std::string readAll(int fd) {
  std::string content;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, got);
  return content;
}

ChildProcess forkWithOutputPipe() {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  // The child returns to the caller too. Its spare pipe ends are closed first, as a write end left
  // open would keep the reader from seeing the end.
  if (child == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return {0, -1};
  }
  ::close(pipeFds[1]);
  return {child, pipeFds[0]};
}

namespace {

struct Pipe {
  Pipe() {
    // Close-on-exec drops these descriptors in the program, while the dup2 copies stay. Otherwise
    // the child would hold the write end of its own input and never see it end.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (fds[0] >= 0) ::close(fds[0]);
    // The -1 keeps the destructor from closing a number that may belong to another file by then.
    fds[0] = -1;
  }
  void closeWrite() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

void writeInPieces(int fd, const std::string& bytes, std::size_t piece) {
  // Ten bytes in pieces of 4 go out as 4, 4 and 2. With no bytes the step is 0, but the loop does
  // not start.
  const std::size_t step = piece == 0 ? bytes.size() : piece;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, std::min(step, bytes.size() - done));
    if (written <= 0) return;  // the program stopped reading
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const ToolOptions& options) {
  const bool piped = options.input || options.feedInput;
  Pipe input, output, errors;
  // The fork comes before this call starts its threads, so the child does not inherit a lock that
  // one of them holds.
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(127);
    if (piped) ::dup2(input.fds[0], STDIN_FILENO);
    // Comes after the pipe's dup2, so a named file wins over piped input.
    if (!options.inputFile.empty()) {
      const int fd = ::open(options.inputFile.c_str(), O_RDONLY);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDIN_FILENO);
    }
    if (!options.outputFile.empty()) {
      const int fd = ::open(options.outputFile.c_str(), options.outputFlags, 0644);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDOUT_FILENO);
    } else {
      ::dup2(output.fds[1], STDOUT_FILENO);
    }
    ::dup2(errors.fds[1], STDERR_FILENO);
    ::umask(options.umask);
    // With the signal ignored, which lasts through exec, a write beyond the limit fails with an
    // error the program can handle instead of killing it.
    if (options.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    execTool(args);
  }
  // The parent gives up the child's ends. Its own copies of the write ends would keep the reads
  // below from ending, and its copy of the input's read end would keep the feeder blocked after
  // the child is gone.
  input.closeRead();
  output.closeWrite();
  errors.closeWrite();

  // The program may write before it has read everything, and the other way
  // round: input and standard error each have a thread of their own.
  std::thread feeder([&] {
    if (piped) {
      // A write to a pipe the program has closed fails instead of ending the test.
      ::signal(SIGPIPE, SIG_IGN);
      if (options.feedInput) {
        options.feedInput(input.fds[1]);
      } else {
        writeInPieces(input.fds[1], *options.input, options.inputPiece);
      }
    }
    // This close is the program's end of input, so feedInput has to leave the descriptor open.
    input.closeWrite();
  });
  ToolResult result;
  std::thread errorReader([&] { result.errors = readAll(errors.fds[0]); });
  if (options.outputFile.empty()) {
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(output.fds[0], buffer, sizeof buffer)) > 0) {
      if (!options.takeOutput) {
        result.output.append(buffer, static_cast<std::size_t>(got));
      } else if (!options.takeOutput({buffer, static_cast<std::size_t>(got)})) {
        break;
      }
    }
    // After takeOutput has given false, this makes the child's later writes fail instead of
    // blocking on a pipe that nobody empties.
    output.closeRead();
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  // The result is complete only after both joins, since errorReader fills result.errors on its own
  // thread.
  feeder.join();
  errorReader.join();
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

ScratchDirectory::ScratchDirectory()
    : ScratchDirectory(std::filesystem::temp_directory_path().string()) {}

ScratchDirectory::ScratchDirectory(const std::string& base) {
  // mkdtemp replaces the six X in place, so the string holds the real path afterwards.
  std::string pattern = base + "/tranko-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp in " + base);
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; open them up before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator steps into the directory. Links are left out because chmod follows
    // them and would change a target outside the scratch directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file inserts nothing and sets the stream's fail bit, but str() still gives the empty
  // string.
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int v : values) result.push_back(static_cast<char>(v));
  return result;
}

std::string utf8(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

std::vector<std::string> argsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> args;
  // Runs of blanks count as one and quotes mean nothing, so an argument cannot contain a blank.
  for (std::string arg; in >> arg;) args.push_back(arg);
  return args;
}

}  // namespace tranko::testing
