/*
 * Turns the converter's guess of an input page into a message, a listing line or a refusal. Both
 * entry points read the first block through readBlock and then ask guessInput. takeGuessedPage
 * works on input that is already open, while guessPages has guessOne open and close each input
 * itself. The listing uses one RunState for all its files, so the buffers are reserved once, but
 * the failure and the converter must be set anew for each file.
 */
#include "run/guessing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "cli/shown_name.h"
#include "cli/usage.h"
#include "codepages/pages.h"
#include "guess/page_guess.h"
#include "run/files.h"
#include "run/input.h"
#include "run/tree_walk.h"

namespace tranko {

bool takeGuessedPage(const RunSettings& settings, RunState& state, std::ostream& out) {
  // With no more input the read is skipped, and the guess rests on what the converter already
  // holds.
  if (state.moreInput() && !readBlock(state, settings)) return false;
  const guess::Guess guess = state.converter.guessInput();
  switch (guess.verdict) {
    case guess::Verdict::Mixed:
      return fail(state, 2,
                  "Cannot guess the page of " + shownName(settings.inputName) +
                      ": its parts are in different pages; give the page with -i.");
    case guess::Verdict::Unknown:
      return fail(state, 2,
                  "Cannot guess the page of " + shownName(settings.inputName) +
                      ": too little evidence; give the page with -i.");
    case guess::Verdict::Binary:
      return fail(state, 2,
                  "Cannot guess the page of " + shownName(settings.inputName) +
                      ": it is not text; give the page with -i.");
    // This verdict is not a page by itself, so the message also gives the first name of the page
    // the converter will read by.
    case guess::Verdict::Ascii:
      out << "Input page: ascii (guessed), read as "
          << kPageNames[state.converter.inputPage()].names.front() << kLineEnd;
      break;
    case guess::Verdict::Page:
      out << "Input page: " << guessName(guess) << " (guessed)" << kLineEnd;
      break;
  }
  return true;
}

namespace {

// A listing for scripts: its lines end in LF alone.
constexpr char kListingEnd = '\n';

// Guesses one file (or standard input) and prints its line; gives its status.
int guessOne(const std::string& file, RunState& state, std::ostream& out) {
  RunSettings settings;
  settings.inputName = file;
  // The state still holds the failure of the file before.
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
  // Closed before the result is looked at, so that a failed read does not leave the descriptor
  // open.
  closeFile(state.inputFile);
  // readBlock records status 6 for a failed read, but the listing uses only its message: an
  // unreadable file counts as 3, as one that cannot be opened does.
  if (!read) {
    out << state.failure.message << kListingEnd;
    return 3;
  }
  const guess::Guess guess = state.converter.guessInput();
  out << shownName(file) << ": " << guessName(guess) << kListingEnd;
  const bool named =
      guess.verdict == guess::Verdict::Page || guess.verdict == guess::Verdict::Ascii;
  return named ? 0 : 5;
}

}  // namespace

int guessPages(const std::vector<std::string>& files, bool recursive, std::ostream& out) {
  int status = 0;
  RunState state;
  if (!reserveBuffers(state)) {
    out << "Not enough memory for the conversion buffers." << kLineEnd;
    return 6;
  }
  for (const std::string& file : files) {
    struct stat info;
    // stat follows links, so a link to a directory named here counts as a tree. When stat fails,
    // the name goes to guessOne, whose line then tells why it cannot be opened.
    const bool tree = recursive && file != kStandardStream && ::stat(file.c_str(), &info) == 0 &&
                      S_ISDIR(info.st_mode);
    if (!tree) {
      // The highest status wins whatever the order: files giving 0, 5 and 3 end in 5.
      status = std::max(status, guessOne(file, state, out));
      continue;
    }
    // The regular files of the tree, in name order; links and special files
    // are no text of the tree's own.
    ArchiveSettings walk;
    walk.recursive = true;
    walk.inputs = {file};
    walkArguments(walk, {}, [&](WalkEntry&& entry) {
      if (entry.kind == WalkEntry::Kind::File) {
        status = std::max(status, guessOne(entry.path, state, out));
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
