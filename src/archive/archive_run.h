// An archive run: many files and trees in one run, converted in parallel,
// with the lines, the summary and the report in the order of the walk.
#pragma once

#include <ostream>

#include "cli/archive_settings.h"
#include "cli/run_settings.h"

namespace tranko {

// Converts every file the settings name; the summary and the lines go to
// `out`, the progress line to standard error. Gives the status: the highest
// of the files' statuses; 1 when two arguments would be written to the same
// place. After SIGINT, SIGTERM or SIGHUP, `signal` is set to it: the caller
// then ends the process by that signal.
int runArchive(const RunSettings& conversion, const ArchiveSettings& archive, std::ostream& out,
               int& signal);

}  // namespace tranko
