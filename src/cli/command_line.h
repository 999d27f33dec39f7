// Turns the program's arguments into RunSettings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_settings.h"

namespace tranko {

using Arguments = std::vector<std::string>;  // the program arguments, without the program name

struct OptionArgument {
  std::string name;
  std::string value;
};

// The k-th file argument (k from 1): an argument that does not begin with
// "-", or a lone "-".
std::optional<std::string> nthFileArgument(const Arguments& args, std::size_t k);

// The k-th option argument (k from 1), split into name and value.
std::optional<OptionArgument> nthOption(const Arguments& args, std::size_t k);

// An integer: optional blanks, an optional sign, decimal digits or "$" and
// hexadecimal digits, nothing after. Values too large to matter saturate.
std::optional<std::int64_t> readInteger(std::string_view text);

// A page: its number (0 to 6, or 255 for none; another number up to 255
// gives kPageOutOfRange, refused once both pages are known), or one of its
// names in any case, or "auto" (kAutoPage). Nothing when the value is neither.
std::optional<std::uint8_t> readPage(std::string_view value);

// Whether the output is standard output: the second file argument is "-", or
// the only one is. Messages then go to standard error.
bool namesStandardOutput(const Arguments& args);

// --help and --version stand for themselves wherever they are (the first of
// them wins), then --guess.
enum class Request { Convert, Help, Version, Guess };
Request requestOf(const Arguments& args);

// The files of a --guess request: every other argument but -r
// (--recursive), which walks directories; nothing when another is an option
// or there is no file.
struct GuessRequest {
  std::vector<std::string> files;
  bool recursive = false;
  bool repair = false;  // --repair: name the chain a misread text went through
};
std::optional<GuessRequest> guessFiles(const Arguments& args);

// The pages and the options every conversion of the run shares: -i, -o, -u,
// -l, -a, -n and -b, with an archive run's own options left to it. Gives 0,
// or the status with which the usage screen ends the run.
int parseConversionOptions(const Arguments& args, RunSettings& settings, bool archive);

// Fills the settings. Gives 0 when they are complete, otherwise the exit status
// (1, 2 or 3) with which the usage screen must end the run.
int parseCommandLine(const Arguments& args, RunSettings& settings);

}  // namespace tranko
