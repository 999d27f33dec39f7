/*
 * Settles the input page before a conversion: fills the converter's block if input is left, has
 * the converter guess from it, and either prints the page taken or ends with a failure that asks
 * for -i.
 */
#include "run/guessing.h"

#include "cli/shown_name.h"
#include "cli/usage.h"
#include "codepages/pages.h"
#include "guess/page_guess.h"
#include "run/input.h"

namespace tranko {

bool takeGuessedPage(const RunSettings& settings, RunState& state, std::ostream& out) {
  // With no input left, nothing is read and the guess rests on what the converter already holds.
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
    // Plain ASCII points to no single page, so the message also names the one the converter reads
    // it as.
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

}  // namespace tranko
