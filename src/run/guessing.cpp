#include "run/guessing.h"

#include <algorithm>

#include "cli/usage.h"
#include "codepages/pages.h"
#include "guess/page_guess.h"
#include "run/buffers.h"
#include "run/conversion.h"
#include "run/files.h"

namespace tranko {
namespace {

// The page that stands for ASCII text: every later byte above 127 that is no
// UTF-8 is then reported, not read as a letter of some page.
constexpr std::uint8_t kAsciiReadAs = kUtf8Page;

}  // namespace

// The guess sees what the conversion reads first, a file and a stream alike.
guess::Guess guessFirstBlock(const RunSettings& settings, RunState& state) {
  if (state.moreInput() && !refill(state, settings)) return {};
  return guess::guessPage({state.input.get(), state.fill}, state.fill < kBlockSize);
}

bool takeGuessedPage(RunSettings& settings, RunState& state, std::ostream& out) {
  const guess::Guess guess = guessFirstBlock(settings, state);
  if (!state.failure.message.empty()) return false;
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
      settings.inputPage = kAsciiReadAs;
      out << "Input page: ascii (guessed), read as " << kPageNames[kAsciiReadAs].names.front()
          << kLineEnd;
      break;
    case guess::Verdict::Page:
      settings.inputPage = guess.page;
      out << "Input page: " << guessName(guess) << " (guessed)" << kLineEnd;
      break;
  }
  if (settings.outputPage == kAutoPage) settings.outputPage = settings.inputPage;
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
    state.fill = 0;
    state.position = 0;
    state.streamEnded = false;
    OpenFile input;
    if (!openInputFile(settings, state, input)) {
      out << state.failure.message << kLineEnd;
      status = std::max(status, 3);
      continue;
    }
    const guess::Guess guess = guessFirstBlock(settings, state);
    closeFile(state.inputFile);
    if (!state.failure.message.empty()) {
      out << state.failure.message << kLineEnd;
      status = std::max(status, 3);
      continue;
    }
    out << file << ": " << guessName(guess) << kLineEnd;
    const bool named =
        guess.verdict == guess::Verdict::Page || guess.verdict == guess::Verdict::Ascii;
    if (!named) status = std::max(status, 5);
  }
  return status;
}

}  // namespace tranko
