// --names: the names of the files and directories of an archive run's trees
// renamed into UTF-8.
#pragma once

#include <ostream>

#include "cli/archive_settings.h"

namespace tranko {

// Renames the names below the directory arguments, in place or, into an
// output directory, there (the input tree stays as it is); directories after
// their contents. A rename that would take a name that exists, or that
// another rename takes, is refused for both. Prints a line for every rename,
// refused rename and name left (OLD -> NEW), and writes a record of each to
// the report when `report` is open. Gives 0, 5 when a name was refused or
// left, 6 when a rename failed.
int renameNames(const ArchiveSettings& archive, bool repair, std::ostream& out, int report);

}  // namespace tranko
