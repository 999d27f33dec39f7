// Random argument lists run through the whole program, in a scratch directory
// that holds a few files of every kind the program meets: byte-page text,
// TeX with its preamble, an empty file, a small tree with a binary file, a
// link and a dangling link. The input is the list of arguments, separated by
// NUL bytes.
//
// Properties: the run gives one of the documented statuses and never ends
// the process; it prints nothing on success (but the help or the version
// when asked for) and a whole CR LF line or the usage screen otherwise; a
// usage error (statuses 1 to 3) and a request for the help or the version
// leave every file exactly as it was. An archive run (--in-place or
// --output-dir) ends with its summary in CR LF lines (with --names, the
// line of the renames after it), leaves no temporary file behind, and as a
// dry run changes nothing, names included.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/tree_walk.h"
#include "cli/archive_settings.h"
#include "cli/command_line.h"
#include "cli/help.h"
#include "cli/run_settings.h"
#include "cli/usage.h"
#include "entry/program.h"
#include "scratch_directory.h"
#include "tex/preamble.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMostArguments = 8;

std::string scratch;  // absolute path of the scratch directory
fs::path home;        // the working directory outside the runs

struct Entry {
  enum Kind { File, Directory, Link };
  std::string name;
  Kind kind;
  std::string content;  // the bytes of a file, the target of a link
};

const std::vector<Entry>& fixture() {
  static const std::vector<Entry> entries = {
      {"a.txt", Entry::File, "z\x91l\x9F ko\x96\r\n\x80\xE0 text\r\n"},
      {"t.tex", Entry::File,
       std::string(tranko::kPreamble) + "\\v{z}lu\\softt{}ou\\v{c}k\\'y k\\accent23u\\v n\r\n"},
      {"u.txt", Entry::File,
       "\xEF\xBB\xBFz\xCC\x8Clu\xC5\xA5ou\xC4\x8Dk\xC3\xBD \xE2\x80\x9E\xFF\r\n"},
      {"e", Entry::File, ""},
      // UTF-8 once read as Windows-1250 and saved as UTF-8, for --repair.
      {"m.txt", Entry::File,
       "P\xC4\xB9\xE2\x84\xA2\xC4\x82\xC2\xADli\xC4\xB9\xCB\x87 \xC4\xB9\xC4\xBElu"
       "\xC4\xB9\xC4\x84ou\xC3\x84\xC5\xA4k\xC4\x82\xCB\x9D k\xC4\xB9\xC5\xBB\r\n"},
      {"d", Entry::Directory, ""},
      {"d/b.txt", Entry::File, "\xA7\x9C\r\n"},
      // A name in PC Latin 2 bytes, for --names.
      {"d/\xAC"
       "e\xE7tina \xA7lu\x9Cou\x9Fk\xEC.txt",
       Entry::File, "text\r\n"},
      {"d/e", Entry::Directory, ""},
      {"d/e/c.txt", Entry::File, "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\n"},
      {"d/e/bin", Entry::File, std::string("\x1F\x8B\x08\0\0\0", 6)},
      {"l", Entry::Link, "a.txt"},
      {"x", Entry::Link, "nowhere"},
  };
  return entries;
}

[[noreturn]] void violated(const std::string& what, const tranko::Arguments& args) {
  std::fprintf(stderr, "property violated: %s\narguments:", what.c_str());
  for (const std::string& arg : args) std::fprintf(stderr, " [%s]", arg.c_str());
  std::fprintf(stderr, "\n");
  std::abort();
}

void restoreFixture() {
  for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
  for (const Entry& entry : fixture()) {
    const std::string path = scratch + "/" + entry.name;
    switch (entry.kind) {
      case Entry::File:
        std::ofstream(path, std::ios::binary) << entry.content;
        break;
      case Entry::Directory:
        fs::create_directory(path);
        break;
      case Entry::Link:
        fs::create_symlink(entry.content, path);
        break;
    }
  }
}

// Every entry of the scratch directory with its kind and content.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    const std::string name = fs::relative(entry.path(), scratch).string();
    if (entry.is_symlink()) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "directory";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      entries[name] = "file " + content.str();
    }
  }
  return entries;
}

// A dash on the command line is standard input or standard output: during a
// run they are files beside the scratch directory, never the fuzzer's own.
std::string standardInputFile() {
  return scratch + ".stdin";
}
std::string standardOutputFile() {
  return scratch + ".stdout";
}

void removeStreams() {
  std::error_code ignored;
  fs::remove(standardInputFile(), ignored);
  fs::remove(standardOutputFile(), ignored);
}

// Runs with standard input and output on those files.
int runOnScratchStreams(const tranko::Arguments& args, std::ostream& out) {
  const int savedInput = ::dup(STDIN_FILENO);
  const int savedOutput = ::dup(STDOUT_FILENO);
  const int input = ::open(standardInputFile().c_str(), O_RDONLY);
  const int output = ::open(standardOutputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (savedInput < 0 || savedOutput < 0 || input < 0 || output < 0 ||
      ::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0) {
    std::abort();
  }
  int signal = 0;
  const int status = tranko::run(args, out, out, signal);
  if (::dup2(savedInput, STDIN_FILENO) < 0 || ::dup2(savedOutput, STDOUT_FILENO) < 0) std::abort();
  for (int fd : {savedInput, savedOutput, input, output}) ::close(fd);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  home = fs::current_path();
  scratch = tranko::fuzzing::makeScratchDirectory();
  std::atexit(removeStreams);
  std::ofstream(standardInputFile(), std::ios::binary) << "z\x91l\x9F ko\x96\r\n";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tranko::Arguments args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      args.back().push_back(static_cast<char>(data[i]));
    } else if (args.size() < kMostArguments) {
      args.emplace_back();
    } else {
      return -1;
    }
  }
  if (size == 0) args.clear();
  // File names stay inside the scratch directory: a name that climbs out of
  // it is not tried, and an absolute name is taken from the scratch directory
  // as its root.
  for (std::string& arg : args) {
    // The archive run's output directory and report stay inside too.
    for (const std::string_view option : {"--output-dir=", "--report="}) {
      if (arg.starts_with(option) && (arg.find("..") != std::string::npos ||
                                      arg.size() == option.size() || arg[option.size()] == '/')) {
        return -1;
      }
    }
    if (!arg.empty() && arg.front() == '-') continue;
    if (arg.find("..") != std::string::npos) return -1;
    if (!arg.empty() && arg.front() == '/') arg = scratch + arg;
  }

  restoreFixture();
  static const std::map<std::string, std::string> before = snapshot();
  std::ostringstream out;
  if (::chdir(scratch.c_str()) != 0) std::abort();
  const int status = runOnScratchStreams(args, out);
  if (::chdir(home.c_str()) != 0) std::abort();
  const std::string message = out.str();

  const tranko::Request request = tranko::requestOf(args);
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (tranko::isTemporaryName(entry.path().filename().string())) {
      violated("a temporary file of an archive run left behind", args);
    }
  }
  if (request == tranko::Request::Convert && tranko::asksForArchive(args) &&
      message != tranko::usageScreen()) {
    const bool dryRun = std::find(args.begin(), args.end(), "--dry-run") != args.end();
    if (status != 0 && status != 2 && status != 3 && status != 5 && status != 6 &&
        !(status == 1 && message.find("both would be written to") != std::string::npos)) {
      violated("an archive run with status " + std::to_string(status), args);
    }
    // --list-files prints the walk for scripts, records ended by NUL, in
    // place of a run and its summary.
    if (std::find(args.begin(), args.end(), "--list-files") != args.end()) {
      if (status == 0 && !message.empty() && message.back() != '\0') {
        violated("a listing of the walk whose last record does not end", args);
      }
      return 0;
    }
    if (status != 1 && message.find(" converted, ") == std::string::npos &&
        message.find("Cannot ") != 0) {
      violated("an archive run without its summary", args);
    }
    if (!message.ends_with("\r\n")) violated("an archive line that does not end", args);
    // The renames are listed after the files' summary.
    const bool names = std::find(args.begin(), args.end(), "--names") != args.end();
    if (names && status != 1 && message.find("Cannot ") != 0 &&
        message.find("\r\nNames: ") == std::string::npos) {
      violated("a run with --names without its names line", args);
    }
    const bool reported = std::any_of(
        args.begin(), args.end(), [](const std::string& a) { return a.starts_with("--report="); });
    if (dryRun && !reported && snapshot() != before) violated("a dry run changed the files", args);
    return 0;
  }
  if (request == tranko::Request::Guess) {
    // A survey changes nothing and gives one line per file, or the usage screen.
    if (snapshot() != before) violated("a guess changed the files", args);
    const auto files = tranko::guessFiles(args);
    if (!files) {
      if (status != 1 || message != tranko::usageScreen()) violated("a bad guess request", args);
      return 0;
    }
    // A listing: one line per file, each ended by LF alone (a name's own line
    // ends are shown escaped); a tree gives a line for each of its files.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(message.begin(), message.end(), '\n'));
    if (message.find('\r') != std::string::npos) violated("a guess line with a CR", args);
    if (!files->recursive && lines != files->files.size()) {
      violated("a guess without one line per file", args);
    }
    if (status != 0 && status != 3 && status != 5) {
      violated("a guess with status " + std::to_string(status), args);
    }
    return 0;
  }
  if (request != tranko::Request::Convert) {
    const std::string expected =
        request == tranko::Request::Help ? tranko::helpText() : tranko::versionText();
    if (status != 0 || message != expected) violated("a request not answered", args);
    if (snapshot() != before) violated("a request changed the files", args);
    return 0;
  }
  // A guessed page is named before anything else.
  const bool named = message.rfind("Input page: ", 0) == 0;
  const std::string rest = named ? message.substr(message.find("\r\n") + 2) : message;
  switch (status) {
    case 0:
      if (!rest.empty()) violated("a message on success", args);
      break;
    case 1:
    case 2:
    case 3:
      // A page that cannot be guessed stops the run as a usage error does,
      // with its line.
      if (message != tranko::usageScreen() &&
          !(status == 3 && message.rfind("Cannot open input file ", 0) == 0) &&
          !(status == 2 && message.rfind("Cannot guess the page of ", 0) == 0)) {
        violated("status " + std::to_string(status) + " with the message " + message, args);
      }
      if (snapshot() != before) violated("a usage error changed the files", args);
      break;
    case 5:
    case 6:
      break;
    default:
      violated("status " + std::to_string(status), args);
  }
  if (status != 0 && (message.size() < 2 || message.compare(message.size() - 2, 2, "\r\n") != 0)) {
    violated("a message that does not end its line", args);
  }
  return 0;
}
