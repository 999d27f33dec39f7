// Guessing the page of a Czech or Slovak text from its first bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tranko::guess {

enum class Verdict : std::uint8_t {
  Page,     // the text is in `page`
  Ascii,    // no byte above 127 and no TeX accent command: every page reads it alike
  Mixed,    // parts of the text point to different pages
  Unknown,  // too little evidence, two readings score too close, or no reading is plausible
  Binary,   // no text at all: NUL bytes, control characters, a binary format's start
};

struct Guess {
  Verdict verdict = Verdict::Unknown;
  std::uint8_t page = 0;  // with Verdict::Page
};

// Guesses the page of the text whose first bytes these are; `complete` says
// that they are the whole text, otherwise only its whole lines are read.
// Candidates: TeX, the byte pages and UTF-8.
Guess guessPage(std::span<const std::uint8_t> bytes, bool complete);

// The name a guess is shown by: the page's short name, "ascii", "mixed",
// "unknown" or "binary".
std::string_view guessName(const Guess& guess);

}  // namespace tranko::guess
