#include "archive/tree_walk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "cli/paths.h"
#include "cli/run_settings.h"

namespace tranko {
namespace {

using Kind = WalkEntry::Kind;

Kind kindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return Kind::File;
  if (S_ISDIR(info.st_mode)) return Kind::Directory;
  if (S_ISLNK(info.st_mode)) return Kind::Link;
  return Kind::Special;
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The names in a directory, in byte order; false with errno when it cannot be read.
bool namesIn(const std::string& directory, std::vector<std::string>& names) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(stream);
  errno = error;
  std::sort(names.begin(), names.end());
  return error == 0;
}

struct Walk {
  FileIdentity skip;
  const std::function<bool(WalkEntry&&)>& visit;
  std::size_t argument = 0;

  WalkEntry entry(Kind kind, const std::string& path, const std::string& outputPath,
                  const std::string& name, int error, std::uint64_t size = 0) const {
    return {.kind = kind,
            .path = path,
            .outputPath = outputPath,
            .error = error,
            .argument = argument,
            .name = name,
            .size = size};
  }

  // One entry met in a walk, `name` its path below the argument; false when
  // the visitor asked to stop.
  bool met(const std::string& path, const std::string& outputPath, const std::string& name,
           bool recursive) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      return visit(entry(Kind::Unreadable, path, outputPath, name, errno));
    }
    Kind kind = kindOf(info);
    if (kind == Kind::Directory) {
      if (info.st_dev == skip.device && info.st_ino == skip.inode) return true;
      if (recursive) return directory(path, outputPath, name);
    }
    if (kind == Kind::File && isTemporaryName(path.substr(directoryPart(path).size()))) {
      kind = Kind::LeftTemporary;
    }
    return visit(entry(kind, path, outputPath, name, 0, static_cast<std::uint64_t>(info.st_size)));
  }

  // False when the visitor asked to stop.
  bool directory(const std::string& path, const std::string& outputPath, const std::string& name) {
    std::vector<std::string> names;
    if (!namesIn(path, names)) return visit(entry(Kind::Unreadable, path, outputPath, name, errno));
    for (const std::string& child : names) {
      if (!met(joined(path, child), outputPath.empty() ? "" : joined(outputPath, child),
               joined(name, child), true)) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace

std::string outputPathOf(const std::string& argument, const std::string& outputDirectory) {
  std::string name = argument;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(directoryPart(name).size());
  if (name.empty() || name == "." || name == "..") {
    char real[PATH_MAX];
    if (::realpath(argument.c_str(), real) != nullptr) {
      const std::string path = real;
      name = path.substr(directoryPart(path).size());
    }
  }
  return joined(outputDirectory, name);
}

bool isTemporaryName(const std::string& name) {
  const std::string prefix = std::string(kTemporaryName) + ".";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dot = rest.find('.');
  const auto digits = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dot != std::string::npos && digits(std::string_view(rest).substr(0, dot)) &&
         digits(std::string_view(rest).substr(dot + 1));
}

std::string temporaryPathFor(const std::string& target, unsigned long number) {
  return directoryPart(target) + kTemporaryName + "." + std::to_string(::getpid()) + "." +
         std::to_string(number);
}

void walkArguments(const ArchiveSettings& archive, FileIdentity skip,
                   const std::function<bool(WalkEntry&&)>& visit) {
  Walk walk{skip, visit};
  for (const std::string& argument : archive.inputs) {
    const std::string output =
        archive.outputDirectory.empty() ? "" : outputPathOf(argument, archive.outputDirectory);
    // A link named as an argument is followed.
    struct stat info;
    if (::stat(argument.c_str(), &info) != 0) {
      if (!visit(walk.entry(Kind::Unreadable, argument, output, "", errno))) return;
    } else if (const Kind kind = kindOf(info); kind == Kind::Directory && archive.recursive) {
      if (!walk.directory(argument, output, "")) return;
    } else if (!visit(walk.entry(kind, argument, output, "", 0,
                                 static_cast<std::uint64_t>(info.st_size)))) {
      return;
    }
    ++walk.argument;
  }
}

void walkListedNames(const ArchiveSettings& archive, const std::vector<std::string>& names,
                     FileIdentity skip, const std::function<bool(WalkEntry&&)>& visit) {
  Walk walk{skip, visit};
  const std::string folder = archive.inputs.empty() ? "" : archive.inputs.front();
  std::string output;
  if (!archive.outputDirectory.empty()) {
    output =
        folder.empty() ? archive.outputDirectory : outputPathOf(folder, archive.outputDirectory);
  }
  for (const std::string& name : names) {
    if (!walk.met(joined(folder, name), output.empty() ? "" : joined(output, name), name,
                  archive.recursive)) {
      return;
    }
  }
}

}  // namespace tranko
