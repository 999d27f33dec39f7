// What the command line asks of an archive run: many files and trees in one
// run, converted in place or into an output directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/run_settings.h"

namespace tranko {

struct ArchiveSettings {
  bool inPlace = false;             // --in-place
  std::string outputDirectory;      // --output-dir=DIR
  bool recursive = false;           // -r, --recursive
  unsigned jobs = 0;                // -jN, --jobs=N; 0: one per processor
  bool quiet = false;               // -q, --quiet: no progress line
  bool dryRun = false;              // --dry-run: everything but writing
  std::string reportPath;           // --report=FILE
  std::string filesFrom;            // --files-from=FILE: the names to convert ("-": standard input)
  bool listFiles = false;           // --list-files: print the walk instead of converting
  bool names = false;               // --names: names that are not UTF-8 renamed into it
  std::uint8_t namesPage = 0;       // --names-from=PAGE: their page; 0: guessed
  std::vector<std::string> inputs;  // the file and directory arguments, in order
};

// Whether the arguments ask for an archive run: --in-place or --output-dir.
bool asksForArchive(const Arguments& args);

// Fills the settings of an archive run and the conversion settings every
// file shares. Gives 0, or the status (1 or 2) with which the usage screen
// ends the run.
int parseArchiveCommandLine(const Arguments& args, RunSettings& conversion,
                            ArchiveSettings& archive);

// Whether the argument is one of the archive run's own options.
bool isArchiveOption(const std::string& arg);

}  // namespace tranko
