#include "cli/command_line.h"

#include "cli/paths.h"
#include "codepages/letters.h"

namespace tranko {
namespace {

constexpr long kIntegerCeiling = 1L << 40;  // far above any page; keeps the arithmetic safe

bool isOptionArgument(const std::string& arg) {
  return !arg.empty() && arg.front() == '-';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> nthFileArgument(const Arguments& args, std::size_t k) {
  for (const std::string& arg : args) {
    if (!isOptionArgument(arg) && --k == 0) return arg;
  }
  return std::nullopt;
}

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

std::optional<long> readInteger(std::string_view text) {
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
  long value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > kIntegerCeiling) value = kIntegerCeiling;
  }
  return negative ? -value : value;
}

int parseCommandLine(const Arguments& args, RunSettings& settings) {
  if (args.empty()) return 1;
  settings.inputName.clear();
  settings.outputName.clear();

  std::string lastDirectory;
  for (std::size_t k = 1; auto file = nthFileArgument(args, k); ++k) {
    if (file->empty()) return 2;
    lastDirectory = directoryPart(*file);
    const bool exists = entryExists(*file);
    if (!exists && settings.inputName.empty()) return 3;
    if (!settings.inputName.empty()) settings.outputExists = exists;
    if (!settings.outputName.empty()) return 1;
    (settings.inputName.empty() ? settings.inputName : settings.outputName) = *file;
  }
  if (settings.inputName.empty()) return 1;
  if (settings.outputName.empty()) settings.outputName = settings.inputName;

  for (std::size_t k = 1; auto option = nthOption(args, k); ++k) {
    if (option->name.size() != 1) continue;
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
      case 'i':
      case 'o': {
        const std::optional<long> page = readInteger(option->value);
        if (!page || *page < 0 || *page > 255) return 2;
        (option->name == "i" ? settings.inputPage : settings.outputPage) =
            static_cast<std::uint8_t>(*page);
        break;
      }
      default:
        return 1;
    }
  }

  settings.temporaryPath = lastDirectory + kTemporaryName;
  if (settings.inputPage == kPageNotGiven) settings.inputPage = settings.outputPage;
  if (settings.outputPage == kPageNotGiven) settings.outputPage = settings.inputPage;
  if (settings.inputPage > kLastPage || settings.outputPage > kLastPage) return 2;
  return 0;
}

}  // namespace tranko
