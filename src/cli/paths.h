// What the command line asks of the file system: the directory part of a
// path, and whether an entry of a name exists.
#pragma once

#include <string>

namespace tranko {

// Everything up to and including the last "/" (empty when there is none).
std::string directoryPart(const std::string& path);

// Whether any directory entry has this name, a dangling symbolic link included.
bool entryExists(const std::string& path);

}  // namespace tranko
