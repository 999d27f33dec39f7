/*
 * Works out what the arguments ask for and fills the settings by scanning the list again for each
 * question, keeping no state between calls. File arguments and option arguments are counted
 * separately, so the two kinds may be mixed in any order. parseCommandLine settles the files first
 * and then hands over to parseConversionOptions, which an archive run enters directly after
 * reading its own options. requestOf and guessFiles form a separate path for --guess. Failures
 * come back as an empty optional or as the exit status; nothing is printed here.
 */
#include "cli/command_line.h"

#include "cli/archive_settings.h"
#include "cli/paths.h"
#include "codepages/lacking.h"
#include "codepages/pages.h"

namespace tranko {
namespace {

constexpr std::string_view kGuessOption = "--guess";
// Far above any page; keeps the arithmetic safe where long has 32 bits too.
constexpr std::int64_t kIntegerCeiling = std::int64_t{1} << 40;

// A lone "-" is a file argument: standard input or standard output.
bool isOptionArgument(const std::string& arg) {
  return !arg.empty() && arg.front() == '-' && arg != kStandardStream;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of "--name=VALUE", when the argument is that option.
std::optional<std::string_view> longValue(std::string_view arg, std::string_view name) {
  // After starts_with the argument is at least as long as the name, so the size test is enough to
  // make the index valid. "--fill=" gives an empty value, "--fill" alone gives none. The view
  // points into the argument, so a value that is kept must be copied.
  if (!arg.starts_with(name) || arg.size() == name.size() || arg[name.size()] != '=') {
    return std::nullopt;
  }
  return arg.substr(name.size() + 1);
}

// A fill text: printable ASCII, short enough to be one replacement.
bool isFillText(std::string_view text) {
  if (text.size() > kLongestReplacement) return false;
  for (const char c : text) {
    // Bytes above 127 fail whether char is signed (negative, below the blank) or unsigned (above
    // "~").
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

std::optional<LineEnd> lineEndNamed(std::string_view name) {
  if (name == "lf") return LineEnd::Lf;
  if (name == "crlf") return LineEnd::CrLf;
  if (name == "cr") return LineEnd::Cr;
  return std::nullopt;
}

// The long options of a conversion: 0 when the argument is one and right, 1
// when it is one and wrong, -1 when it is none of them.
int applyLongOption(std::string_view arg, RunSettings& settings) {
  if (arg == "--translit") {
    settings.transliterate = true;
  } else if (arg == "--verbose") {
    settings.verbose = true;
  } else if (arg == "--repair") {
    settings.repair = true;
  } else if (const auto fill = longValue(arg, "--fill")) {
    if (!isFillText(*fill)) return 1;
    settings.fill = std::string(*fill);
  } else if (const auto eol = longValue(arg, "--eol")) {
    const std::optional<LineEnd> lineEnd = lineEndNamed(*eol);
    if (!lineEnd) return 1;
    settings.lineEnd = *lineEnd;
  } else {
    return -1;
  }
  return 0;
}

}  // namespace

std::optional<std::string> nthFileArgument(const Arguments& args, std::size_t k) {
  for (const std::string& arg : args) {
    // k counts down on file arguments only and must start at 1 or more, since 0 would wrap round.
    if (!isOptionArgument(arg) && --k == 0) return arg;
  }
  return std::nullopt;
}

// A colon ends the name wherever it stands; without one the name is a single character. "-i:auto"
// gives "i" and "auto", "-i1" gives "i" and "1", and "--in-place" gives "-" and "-in-place"
// without its first hyphen, that is "in-place".
std::optional<OptionArgument> nthOption(const Arguments& args, std::size_t k) {
  for (const std::string& arg : args) {
    if (!isOptionArgument(arg) || --k != 0) continue;
    const std::string rest = arg.substr(1);
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos)
      return OptionArgument{rest.substr(0, colon), rest.substr(colon + 1)};
    if (rest.empty()) return OptionArgument{};
    return OptionArgument{rest.substr(0, 1), rest.substr(1)};
  }
  return std::nullopt;
}

std::optional<std::int64_t> readInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    // hexDigit knows the letters in either base, so this test is what refuses "1a" while "$1a"
    // gives 26.
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    // Capping after each digit keeps the next step below 2^40 * 16 + 16, far inside 64 bits,
    // however many digits follow.
    if (value > kIntegerCeiling) value = kIntegerCeiling;
  }
  return negative ? -value : value;
}

std::optional<std::uint8_t> readPage(std::string_view value) {
  // A value that reads as a number is never looked up as a name. With 6 as the last numbered page,
  // "3" gives 3, "7" gives kPageOutOfRange and "300" gives nothing.
  if (const std::optional<std::int64_t> number = readInteger(value)) {
    if (*number < 0 || *number > 255) return std::nullopt;
    if (*number <= kLastNumberedPage || *number == kPageNotGiven) {
      return static_cast<std::uint8_t>(*number);
    }
    return kPageOutOfRange;
  }
  if (equalIgnoringCase(value, kAutoPageName)) return kAutoPage;
  return pageNamed(value);
}

bool namesStandardOutput(const Arguments& args) {
  const std::optional<std::string> first = nthFileArgument(args, 1);
  const std::optional<std::string> second = nthFileArgument(args, 2);
  return second ? *second == kStandardStream : first && *first == kStandardStream;
}

Request requestOf(const Arguments& args) {
  for (const std::string& arg : args) {
    if (arg == "--help") return Request::Help;
    if (arg == "--version") return Request::Version;
  }
  // A second pass, so that --help or --version wins even when it comes after --guess.
  for (const std::string& arg : args) {
    if (arg == kGuessOption) return Request::Guess;
  }
  return Request::Convert;
}

std::optional<GuessRequest> guessFiles(const Arguments& args) {
  GuessRequest request;
  for (const std::string& arg : args) {
    if (arg == kGuessOption) continue;
    if (arg == "-r" || arg == "--recursive") {
      request.recursive = true;
      continue;
    }
    if (arg == "--repair") {
      request.repair = true;
      continue;
    }
    if (isOptionArgument(arg)) return std::nullopt;
    request.files.push_back(arg);
  }
  if (request.files.empty()) return std::nullopt;
  return request;
}

int parseCommandLine(const Arguments& args, RunSettings& settings) {
  if (args.empty()) return 1;
  // An empty name means "not seen yet" in the loop below, so names left from before would be taken
  // for file arguments.
  settings.inputName.clear();
  settings.outputName.clear();

  std::string lastDirectory;
  for (std::size_t k = 1; auto file = nthFileArgument(args, k); ++k) {
    // An empty argument could not be told from a name not yet seen, so it ends the run before it
    // is stored.
    if (file->empty()) return 2;
    lastDirectory = directoryPart(*file);
    const bool exists = *file == kStandardStream || entryExists(*file);
    if (!exists && settings.inputName.empty()) return 3;
    // Set only from the second file on; with one file outputExists keeps the value it came with.
    if (!settings.inputName.empty()) settings.outputExists = exists;
    if (!settings.outputName.empty()) return 1;
    (settings.inputName.empty() ? settings.inputName : settings.outputName) = *file;
  }
  if (settings.inputName.empty()) return 1;
  if (settings.outputName.empty()) settings.outputName = settings.inputName;

  // The last file decides the directory: "old/a.txt new/b.txt" gives "new/TRANKO.#$-", beside the
  // output.
  settings.temporaryPath = lastDirectory + kTemporaryName;
  return parseConversionOptions(args, settings, false);
}

int parseConversionOptions(const Arguments& args, RunSettings& settings, bool archive) {
  std::size_t k = 0;
  for (const std::string& arg : args) {
    if (!isOptionArgument(arg)) continue;
    ++k;
    // Must come before the split at a colon, which would tear "--fill=a:b" apart.
    if (const int wrong = applyLongOption(arg, settings); wrong >= 0) {
      if (wrong != 0) return 1;
      continue;
    }
    // k has counted the same arguments that nthOption counts, so this is the current argument
    // split in two, and there is always a result to dereference.
    const std::optional<OptionArgument> option = nthOption(args, k);
    if (option->name.size() != 1) continue;
    // The split option is joined again for the test: "-", "-" and "jobs=4" make "--jobs=4".
    // Outside an archive run such an option goes on to the switch and ends in status 1.
    if (archive && isArchiveOption("-" + option->name + option->value)) continue;
    switch (option->name.front()) {
      case 'u':
        settings.upper = true;
        break;
      case 'l':
        settings.lower = true;
        break;
      case 'a':
        settings.alphabet = true;
        break;
      case 'n':
        settings.noCheck = true;
        break;
      case 'b':
        settings.byteOrderMark = true;
        break;
      case 't':
        settings.transliterate = true;
        break;
      case 'v':
        settings.verbose = true;
        break;
      case 'i':
      case 'o': {
        const std::optional<std::uint8_t> page = readPage(option->value);
        if (!page) return 2;
        (option->name == "i" ? settings.inputPage : settings.outputPage) = *page;
        break;
      }
      default:
        return 1;
    }
  }

  // Only the input's page can be guessed; the output follows it when not given.
  if (settings.outputPage == kAutoPage) return 2;
  // An explicit -o:auto has been refused by now, so from here an output page of kAutoPage can only
  // be a copy of the input's, and the range test lets it pass. With neither page given both stay
  // 255 and the result is 2. "-i:auto -b" without -o fails as well, with status 1, because the
  // output page is not yet UTF-8.
  if (settings.inputPage == kPageNotGiven) settings.inputPage = settings.outputPage;
  if (settings.outputPage == kPageNotGiven) settings.outputPage = settings.inputPage;
  const bool guessed = settings.inputPage == kAutoPage;
  if ((settings.inputPage >= kPageCount && !guessed) ||
      (settings.outputPage >= kPageCount && settings.outputPage != kAutoPage)) {
    return 2;
  }
  // Only a guessed page can turn out to have been misread.
  if (settings.repair && !guessed) return 1;
  // A byte order mark belongs to UTF-8 alone.
  if (settings.byteOrderMark && settings.outputPage != kUtf8Page) return 1;
  return 0;
}

}  // namespace tranko
