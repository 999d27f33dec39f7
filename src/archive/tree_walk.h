// The walk of an archive run: every file argument, and the trees below the
// directory arguments, in the order of the arguments and in name order
// within a directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/archive_settings.h"
#include "run/files.h"

namespace tranko {

struct WalkEntry {
  enum class Kind {
    File,           // a regular file, or a link to one named as an argument
    Directory,      // a directory argument without -r: not walked
    Special,        // a device, a FIFO or a socket
    Link,           // a symbolic link met in a walk: not followed
    Unreadable,     // a directory that cannot be read, or an argument that cannot be seen
    LeftTemporary,  // a temporary file of an earlier run that was stopped
  };
  Kind kind = Kind::File;
  std::string path;          // as found: the argument, then "/" and the names below it
  std::string outputPath;    // with --output-dir: where its result goes
  int error = 0;             // with Kind::Unreadable
  std::size_t argument = 0;  // which argument it was found under
  std::string name;          // its path below that argument; empty for the argument itself
  std::uint64_t size = 0;    // its size, as the walk saw it
};

// Where --output-dir puts the result of an argument: DIR/NAME, NAME the
// argument's last component (of its real path, for "." and the like).
std::string outputPathOf(const std::string& argument, const std::string& outputDirectory);

// Whether a name is one of the temporary names an archive run gives its
// results while they are written.
bool isTemporaryName(const std::string& name);

// The temporary name for a result: in the directory of `target`, unique to
// this process and this number.
std::string temporaryPathFor(const std::string& target, unsigned long number);

// Gives every entry to `visit`, in order, until it gives false. A directory
// that is `skip` (the output directory) is not walked.
void walkArguments(const ArchiveSettings& archive, FileIdentity skip,
                   const std::function<bool(WalkEntry&&)>& visit);

// The same for the names of a list, each taken as the walk meets it below the
// folder (the one argument, or the current directory): a link is not
// followed, a directory is walked with -r. With --output-dir a result keeps
// its name below the folder's place there.
void walkListedNames(const ArchiveSettings& archive, const std::vector<std::string>& names,
                     FileIdentity skip, const std::function<bool(WalkEntry&&)>& visit);

}  // namespace tranko
