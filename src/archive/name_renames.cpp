#include "archive/name_renames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/name_plan.h"
#include "archive/report.h"
#include "archive/tree_walk.h"
#include "cli/shown_name.h"
#include "cli/usage.h"
#include "codepages/utf8.h"

namespace tranko {
namespace {

struct NameEntry {
  std::string directory;  // the path of its directory, with its "/"
  std::string name;
  std::string outputDirectory;  // with --output-dir: where its result is
};

struct Rename {
  std::size_t entry = 0;
  NameChange change;
  bool refused = false;
  int error = 0;  // of a rename that failed
};

// Every entry below the directory, in name order, each directory before
// what it holds; the output directory is not walked.
void walkNames(const std::string& directory, const std::string& output, FileIdentity skip,
               std::vector<NameEntry>& entries) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && !isTemporaryName(name)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    entries.push_back({directory + "/", name, output.empty() ? "" : output + "/"});
    const std::string path = directory + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if (info.st_dev == skip.device && info.st_ino == skip.inode) continue;
    walkNames(path, output.empty() ? "" : output + "/" + name, skip, entries);
  }
}

// Renames without taking a name that exists: in one step where the system
// can, else after a look.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A path as the lines show it: a name that is not UTF-8 is quoted, its bytes
// that are no character and its controls in octal, as shownName writes them.
std::string shownPath(const std::string& path) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(path.data());
  bool utf8 = true;
  for (std::size_t i = 0; i < path.size() && utf8;) {
    const std::size_t length = decodeUtf8(bytes + i, path.size() - i).length;
    utf8 = length != 0;
    i += length;
  }
  if (utf8) return shownName(path);
  std::string shown = "'";
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = decodeUtf8(bytes + i, path.size() - i).length;
    if (length > 1) {
      shown.append(path, i, length);
      i += length;
      continue;
    }
    const char c = path[i++];
    if (c == '\\' || c == '\'') {
      shown += '\\';
      shown += c;
    } else if (length == 0 || static_cast<unsigned char>(c) < 32 || c == 127) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      shown += octal;
    } else {
      shown += c;
    }
  }
  return shown + "'";
}

std::string recordOf(const std::string& path, const std::string* newPath, const char* outcome,
                     const std::string& reason) {
  bool exact = true;
  std::string line = "{\"path\":" + reportJsonString(path, &exact);
  if (!exact) line += ",\"path_hex\":\"" + reportHex(path) + "\"";
  if (newPath != nullptr) line += ",\"new_path\":" + reportJsonString(*newPath);
  line += ",\"outcome\":\"" + std::string(outcome) + "\"";
  return line + ",\"reason\":" + reportJsonString(reason) + "}\n";
}

}  // namespace

int renameNames(const ArchiveSettings& archive, bool repair, std::ostream& out, int report) {
  FileIdentity skip;
  struct stat info;
  if (!archive.outputDirectory.empty() && ::stat(archive.outputDirectory.c_str(), &info) == 0) {
    skip = {info.st_dev, info.st_ino};
  }
  std::vector<NameEntry> entries;
  for (const std::string& argument : archive.inputs) {
    if (::stat(argument.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    std::string directory = argument;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    const std::string output =
        archive.outputDirectory.empty() ? "" : outputPathOf(argument, archive.outputDirectory);
    walkNames(directory, output, skip, entries);
  }

  std::vector<std::string> names;
  for (const NameEntry& entry : entries) names.push_back(entry.name);
  const std::vector<NameChange> changes = planNames(names, archive.namesPage, repair);

  // Every name of a directory, and how many renames would take each new one.
  std::map<std::string, std::set<std::string>> present;
  std::map<std::pair<std::string, std::string>, int> taken;
  std::vector<Rename> renames;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    present[entries[i].directory].insert(entries[i].name);
    if (changes[i].kind == NameChange::Kind::Kept) continue;
    renames.push_back({i, changes[i]});
    if (changes[i].kind == NameChange::Kind::Renamed) {
      ++taken[{entries[i].directory, changes[i].name}];
    }
  }
  for (Rename& rename : renames) {
    const NameEntry& entry = entries[rename.entry];
    rename.refused = rename.change.kind == NameChange::Kind::Renamed &&
                     (present[entry.directory].count(rename.change.name) != 0 ||
                      taken[{entry.directory, rename.change.name}] > 1);
  }
  // The deepest first: a directory's contents keep its old path until it goes.
  if (!archive.dryRun) {
    for (auto at = renames.rbegin(); at != renames.rend(); ++at) {
      if (at->refused || at->change.kind != NameChange::Kind::Renamed) continue;
      const NameEntry& entry = entries[at->entry];
      const std::string& base =
          archive.outputDirectory.empty() ? entry.directory : entry.outputDirectory;
      const std::string from = base + entry.name;
      struct stat there;
      // Into an output directory, only what the run wrote there is renamed.
      if (!archive.outputDirectory.empty() && ::lstat(from.c_str(), &there) != 0) continue;
      at->error = renameNoReplace(from, base + at->change.name);
    }
  }

  int status = 0;
  std::size_t renamed = 0, refused = 0, left = 0, failed = 0;
  std::vector<std::string> lines;
  std::string records;
  for (const Rename& rename : renames) {
    const NameEntry& entry = entries[rename.entry];
    const std::string path = entry.directory + entry.name;
    if (rename.change.kind == NameChange::Kind::Left) {
      ++left;
      const std::string reason = "the page of the name cannot be told; left as it is";
      lines.push_back(shownPath(path) + ": " + reason);
      records += recordOf(path, nullptr, "left", reason);
      continue;
    }
    const std::string newPath = entry.directory + rename.change.name;
    std::string line = shownPath(path) + " -> " + shownPath(newPath);
    std::string reason;
    const char* outcome = "renamed";
    if (rename.refused) {
      ++refused;
      outcome = "refused";
      reason = "the new name is taken; both left as they are";
    } else if (rename.error != 0) {
      ++failed;
      outcome = "failed";
      reason = std::strerror(rename.error);
    } else {
      ++renamed;
    }
    if (!reason.empty()) line += ": " + std::string(outcome) + ": " + reason;
    lines.push_back(line);
    records += recordOf(path, &newPath, outcome, reason);
  }
  if (refused + left > 0) status = 5;
  if (failed > 0) status = 6;
  if (!renames.empty() || archive.names) {
    out << "Names: " << renamed << " renamed, " << refused << " refused, " << left << " left";
    if (failed > 0) out << ", " << failed << " failed";
    out << (archive.dryRun ? " (a dry run: nothing was renamed)." : ".") << kLineEnd;
  }
  for (const std::string& line : lines) out << line << kLineEnd;
  if (report >= 0 && !records.empty() &&
      ::write(report, records.data(), records.size()) != static_cast<ssize_t>(records.size())) {
    status = 6;
  }
  return status;
}

}  // namespace tranko
