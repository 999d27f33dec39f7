#include "run/guessing.h"

#include <algorithm>

#include "cli/usage.h"
#include "codepages/pages.h"
#include "guess/page_guess.h"
#include "run/files.h"
#include "run/input.h"

namespace tranko {

bool takeGuessedPage(const RunSettings& settings, RunState& state, std::ostream& out) {
  if (state.moreInput() && !readBlock(state, settings)) return false;
  const guess::Guess guess = state.converter.guessInput();
  switch (guess.verdict) {
    case guess::Verdict::Mixed:
      return fail(state, 2,
                  "Cannot guess the page of " + settings.inputName +
                      ": its parts are in different pages; give the page with -i.");
    case guess::Verdict::Unknown:
      return fail(state, 2,
                  "Cannot guess the page of " + settings.inputName +
                      ": too little evidence; give the page with -i.");
    case guess::Verdict::Binary:
      return fail(state, 2,
                  "Cannot guess the page of " + settings.inputName +
                      ": it is not text; give the page with -i.");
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

int guessPages(const std::vector<std::string>& files, std::ostream& out) {
  int status = 0;
  RunState state;
  if (!reserveBuffers(state)) {
    out << "Not enough memory for the conversion buffers." << kLineEnd;
    return 6;
  }
  for (const std::string& file : files) {
    RunSettings settings;
    settings.inputName = file;
    state.failure = {};
    ConverterOptions options;
    options.inputPage = options.outputPage = kAutoPage;
    state.converter.start(options);
    OpenFile input;
    if (!openInputFile(settings, state, input)) {
      out << state.failure.message << kLineEnd;
      status = std::max(status, 3);
      continue;
    }
    const bool read = !state.moreInput() || readBlock(state, settings);
    closeFile(state.inputFile);
    if (!read) {
      out << state.failure.message << kLineEnd;
      status = std::max(status, 3);
      continue;
    }
    const guess::Guess guess = state.converter.guessInput();
    out << file << ": " << guessName(guess) << kLineEnd;
    const bool named =
        guess.verdict == guess::Verdict::Page || guess.verdict == guess::Verdict::Ascii;
    if (!named) status = std::max(status, 5);
  }
  return status;
}

}  // namespace tranko
