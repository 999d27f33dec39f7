/*
 * Names the page of each file from its first block, without converting anything. guessPages walks
 * directories when asked and hands every regular file to guessOne, which prints one line and gives
 * a status; the highest status wins. All files share one RunState, whose buffers are reserved
 * once, so guessOne clears the failure and restarts the converter each time.
 */
#include "archive/guess_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "archive/tree_walk.h"
#include "cli/shown_name.h"
#include "cli/usage.h"
#include "guess/page_guess.h"
#include "guess/repair.h"
#include "guess/repair_pages.h"
#include "run/files.h"
#include "run/input.h"

namespace tranko {

namespace {

// A listing for scripts: its lines end in LF alone.
constexpr char kListingEnd = '\n';

// Guesses one file (or standard input) and prints its line; gives its status.
int guessOne(const std::string& file, bool repair, RunState& state, std::ostream& out) {
  RunSettings settings;
  settings.inputName = file;
  state.failure = {};
  ConverterOptions options;
  options.inputPage = options.outputPage = kAutoPage;
  state.converter.start(options);
  OpenFile input;
  if (!openInputFile(settings, state, input)) {
    out << state.failure.message << kListingEnd;
    return 3;
  }
  const bool read = !state.moreInput() || readBlock(state, settings);
  // Closed before the check so that both ways out are covered; the rest needs only the bytes
  // already held.
  closeFile(state.inputFile);
  if (!read) {
    out << state.failure.message << kListingEnd;
    return 3;
  }
  if (repair) {
    // The second argument tells whether the held bytes are the whole text. Without a chain, the
    // plain guess below decides.
    if (const auto chain = guess::findRepair(state.converter.heldBytes(), !state.moreInput())) {
      out << shownName(file) << ": " << guess::repairPageName(chain->written) << ", "
          << guess::repairName(*chain) << kListingEnd;
      return 0;
    }
  }
  const guess::Guess guess = state.converter.guessInput();
  out << shownName(file) << ": " << guessName(guess) << kListingEnd;
  const bool named =
      guess.verdict == guess::Verdict::Page || guess.verdict == guess::Verdict::Ascii;
  return named ? 0 : 5;
}

}  // namespace

int guessPages(const std::vector<std::string>& files, bool recursive, bool repair,
               std::ostream& out) {
  int status = 0;
  RunState state;
  if (!reserveBuffers(state)) {
    out << "Not enough memory for the conversion buffers." << kLineEnd;
    return 6;
  }
  for (const std::string& file : files) {
    struct stat info;
    // stat() follows links, so a link to a directory named as an argument counts as a tree. If
    // stat() fails, guessOne reports the error.
    const bool tree = recursive && file != kStandardStream && ::stat(file.c_str(), &info) == 0 &&
                      S_ISDIR(info.st_mode);
    if (!tree) {
      status = std::max(status, guessOne(file, repair, state, out));
      continue;
    }
    // The regular files of the tree, in name order; links and special files
    // are no text of the tree's own.
    ArchiveSettings walk;
    walk.recursive = true;
    walk.inputs = {file};
    walkArguments(walk, {}, [&](WalkEntry&& entry) {
      if (entry.kind == WalkEntry::Kind::File) {
        // Files with statuses 0, 5 and 3 give 5 in the end.
        status = std::max(status, guessOne(entry.path, repair, state, out));
      } else if (entry.kind == WalkEntry::Kind::Unreadable) {
        out << "Cannot read " << shownName(entry.path) << ": " << std::strerror(entry.error)
            << kListingEnd;
        status = std::max(status, 3);
      }
      return true;
    });
  }
  return status;
}

}  // namespace tranko
