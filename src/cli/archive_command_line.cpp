#include <string_view>

#include "cli/archive_settings.h"
#include "cli/command_line.h"
#include "codepages/pages.h"

namespace tranko {
namespace {

// The value of "--name=VALUE", when the argument is that option.
std::optional<std::string> valueOf(const std::string& arg, std::string_view name) {
  if (arg.size() <= name.size() || arg.compare(0, name.size(), name) != 0 ||
      arg[name.size()] != '=') {
    return std::nullopt;
  }
  return arg.substr(name.size() + 1);
}

// A number of jobs: decimal digits, from 1 to a bound that no machine reaches.
std::optional<unsigned> readJobs(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned jobs = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  if (jobs == 0) return std::nullopt;
  return jobs;
}

// Applies one archive option; false when its value is wrong.
bool apply(const std::string& arg, ArchiveSettings& archive) {
  if (arg == "--in-place") {
    archive.inPlace = true;
  } else if (arg == "-r" || arg == "--recursive") {
    archive.recursive = true;
  } else if (arg == "-q" || arg == "--quiet") {
    archive.quiet = true;
  } else if (arg == "--dry-run") {
    archive.dryRun = true;
  } else if (arg == "--list-files") {
    archive.listFiles = true;
  } else if (const auto list = valueOf(arg, "--files-from")) {
    if (list->empty() || !archive.filesFrom.empty()) return false;
    archive.filesFrom = *list;
  } else if (arg == "--names") {
    archive.names = true;
  } else if (const auto page = valueOf(arg, "--names-from")) {
    const std::optional<std::uint8_t> named = readPage(*page);
    if (!named || !isBytePage(*named)) return false;
    archive.namesPage = *named;
  } else if (const auto directory = valueOf(arg, "--output-dir")) {
    if (directory->empty() || !archive.outputDirectory.empty()) return false;
    archive.outputDirectory = *directory;
  } else if (const auto report = valueOf(arg, "--report")) {
    if (report->empty()) return false;
    archive.reportPath = *report;
  } else if (const auto jobs = valueOf(arg, "--jobs")) {
    const auto n = readJobs(*jobs);
    if (!n) return false;
    archive.jobs = *n;
  } else {
    const auto n = readJobs(std::string_view(arg).substr(2));
    if (!n) return false;
    archive.jobs = *n;
  }
  return true;
}

}  // namespace

bool isArchiveOption(const std::string& arg) {
  static constexpr std::string_view kFlags[] = {
      "--in-place", "-r", "--recursive", "-q", "--quiet", "--dry-run", "--list-files", "--names"};
  for (const std::string_view flag : kFlags) {
    if (arg == flag) return true;
  }
  return valueOf(arg, "--output-dir") || valueOf(arg, "--report") || valueOf(arg, "--jobs") ||
         valueOf(arg, "--files-from") || valueOf(arg, "--names-from") ||
         (arg.size() > 2 && arg.compare(0, 2, "-j") == 0);
}

bool asksForArchive(const Arguments& args) {
  for (const std::string& arg : args) {
    if (arg == "--in-place" || valueOf(arg, "--output-dir")) return true;
  }
  return false;
}

int parseArchiveCommandLine(const Arguments& args, RunSettings& conversion,
                            ArchiveSettings& archive) {
  for (const std::string& arg : args) {
    if (isArchiveOption(arg)) {
      if (!apply(arg, archive)) return 1;
    } else if (arg == kStandardStream || arg.empty()) {
      return 1;  // an archive run has no standard streams, and no empty names
    } else if (arg.front() != '-') {
      archive.inputs.push_back(arg);
    }
  }
  // Either the files are converted in place or into the directory, not both.
  if (archive.inPlace == !archive.outputDirectory.empty()) return 1;
  // A list of names takes at most one folder they are relative to; the
  // listing of the walk is of the arguments alone.
  if (!archive.filesFrom.empty() ? archive.inputs.size() > 1 || archive.listFiles
                                 : archive.inputs.empty()) {
    return 1;
  }
  // The page of the names is given for the renames alone.
  // The renames walk the trees of the arguments, as -r does.
  if ((archive.namesPage != 0 && !archive.names) ||
      (archive.names && (!archive.recursive || !archive.filesFrom.empty() || archive.listFiles))) {
    return 1;
  }
  return parseConversionOptions(args, conversion, true);
}

}  // namespace tranko
