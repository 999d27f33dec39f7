// The names of --files-from: read whole before the run begins, so that they
// can be checked before anything is written.
#pragma once

#include <string>
#include <vector>

namespace tranko {

// The names in the file ("-": standard input), separated by NUL bytes when
// there is one, else by line feeds; empty names are left out. Gives 0, or
// the errno with which it could not be read.
int readNameList(const std::string& path, std::vector<std::string>& names);

// Whether a name would leave the output directory: absolute, or with a ".."
// component.
bool leavesFolder(const std::string& name);

}  // namespace tranko
