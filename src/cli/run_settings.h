// The parsed command line: what to convert, from which page to which.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codepages/case_passes.h"
#include "codepages/line_ends.h"
#include "codepages/pages.h"

namespace tranko {

inline constexpr std::uint8_t kPageNotGiven = 255;
inline constexpr std::uint8_t kPageOutOfRange = 254;  // a number above 6: no page
inline constexpr const char* kTemporaryName = "TRANKO.#$-";
inline constexpr const char* kStandardStream =
    "-";  // as the input: standard input; as the output: standard output

struct RunSettings {
  std::string inputName;
  std::string outputName;
  std::uint8_t inputPage = kPageNotGiven;
  std::uint8_t outputPage = kPageNotGiven;
  bool upper = false;
  bool lower = false;
  bool alphabet = false;
  bool noCheck = false;
  bool byteOrderMark = false;       // option b: UTF-8 output starts with a byte order mark
  bool transliterate = false;       // -t: a character the output page lacks as the nearest it has
  std::optional<std::string> fill;  // --fill=TEXT: such a character as TEXT
  LineEnd lineEnd = LineEnd::Kept;  // --eol=
  bool verbose = false;             // -v: which characters made each count, and where
  bool repair = false;        // --repair: undo a conversion that read the text in a wrong page
  bool outputExists = true;   // the output entry was present before the run
  std::string temporaryPath;  // directory of the last file argument + kTemporaryName

  Passes passes() const { return {upper, lower, alphabet}; }
  bool inputIsStream() const { return inputName == kStandardStream; }
  bool outputIsStream() const { return outputName == kStandardStream; }
};

}  // namespace tranko
