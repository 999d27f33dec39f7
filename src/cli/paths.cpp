/*
 * Splits a path purely by its text and tests for an entry with a single lstat call.
 */
#include "cli/paths.h"

#include <sys/stat.h>

namespace tranko {

std::string directoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool entryExists(const std::string& path) {
  struct stat info;
  // Any failure of lstat counts as no entry, a directory that may not be searched included.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace tranko
