// One file of an archive run: converted as a single run converts it, with
// the same guard, but put in place only when it is fit, and never half.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/tree_walk.h"
#include "cli/archive_settings.h"
#include "cli/run_settings.h"
#include "codepages/fused_table.h"
#include "convert/problem_finder.h"
#include "run/run_state.h"

namespace tranko {

enum class FileOutcome : std::uint8_t { Converted, Unchanged, Skipped, Failed, NotBegun };

struct FileResult {
  std::string path;    // as found
  std::string input;   // the page given or guessed, or the guess's verdict
  std::string output;  // the output page
  std::string repair;  // with --repair: the chain undone, if one was
  FileOutcome outcome = FileOutcome::Skipped;
  int status = 0;  // this file's share of the run's status
  CharacterCounts counts;
  // With -v: the characters behind the counts (none found where nothing was read).
  std::optional<ProblemRecords> problems;
  std::string reason;     // empty when converted cleanly
  bool diskFull = false;  // a write found no room: no later file is begun
  std::uint64_t bytes = 0;
};

// What every file of the run shares.
struct ArchiveContext {
  const RunSettings& conversion;
  const ArchiveSettings& archive;
  std::atomic<bool>& stop;  // stop between blocks: interrupted, or the disk is full
};

// An entry that is no regular file is listed without being opened.
bool needsConversion(const WalkEntry& entry);
FileResult resultOfEntry(const WalkEntry& entry, const ArchiveContext& context);

// Converts the file of the entry with the worker's state; `number` makes its
// temporary name unique.
FileResult convertEntry(const WalkEntry& entry, std::uint64_t number, const ArchiveContext& context,
                        RunState& worker);

}  // namespace tranko
