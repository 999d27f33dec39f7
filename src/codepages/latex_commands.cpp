/*
 * Looks up LaTeX commands in both directions by binary search. From character to command it
 * searches the generated table itself; the way back uses a second table, built at compile time
 * from the entries that read back and sorted by command.
 */
#include "codepages/latex_commands.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "codepages/latex_command_table.h"

namespace tranko {
namespace {

struct Reading {
  std::string_view command;
  char32_t character;
};

// Counted first because the size of an array must be a constant; the same test fills kReadings, so
// no slot stays empty.
constexpr std::size_t kReadingCount =
    std::count_if(kLatexCommands.begin(), kLatexCommands.end(),
                  [](const LatexCommand& entry) { return entry.readsBack; });

// The commands that read back, sorted by command.
constexpr std::array<Reading, kReadingCount> kReadings = [] {
  std::array<Reading, kReadingCount> readings{};
  std::size_t count = 0;
  for (const LatexCommand& entry : kLatexCommands) {
    if (entry.readsBack) readings[count++] = {entry.command, entry.character};
  }
  std::sort(readings.begin(), readings.end(),
            [](const Reading& a, const Reading& b) { return a.command < b.command; });
  return readings;
}();

}  // namespace

// Relies on kLatexCommands being sorted by character. The search stops at the first entry not
// below the character, which may be a later one, hence the check for equality.
std::string_view latexCommandOf(char32_t character) {
  const auto* found =
      std::lower_bound(kLatexCommands.begin(), kLatexCommands.end(), character,
                       [](const LatexCommand& entry, char32_t c) { return entry.character < c; });
  return found != kLatexCommands.end() && found->character == character ? found->command
                                                                        : std::string_view();
}

// The search must compare commands the way the sort of kReadings does.
char32_t latexCharacterOf(std::string_view command) {
  const auto* found = std::lower_bound(
      kReadings.begin(), kReadings.end(), command,
      [](const Reading& reading, std::string_view c) { return reading.command < c; });
  return found != kReadings.end() && found->command == command ? found->character : 0;
}

}  // namespace tranko
