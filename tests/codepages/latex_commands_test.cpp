#include "codepages/latex_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "codepages/latex_command_table.h"
#include "codepages/letters.h"

namespace tranko {
namespace {

TEST(LatexCommandsTest, EntriesAreSortedUniqueAndBeyondAscii) {
  ASSERT_FALSE(kLatexCommands.empty());
  EXPECT_GE(kLatexCommands.front().character, 0x80u);
  for (std::size_t i = 1; i < kLatexCommands.size(); ++i) {
    EXPECT_LT(kLatexCommands[i - 1].character, kLatexCommands[i].character) << i;
  }
}

// A letter after a command must stay a letter: "\ss" followed by "e" would
// be the unknown command "\sse".
TEST(LatexCommandsTest, NoCommandEndsInAnOpenControlWord) {
  for (const LatexCommand& entry : kLatexCommands) {
    const std::string_view command = entry.command;
    ASSERT_FALSE(command.empty());
    std::size_t letters = 0;
    while (letters < command.size() &&
           std::isalpha(static_cast<unsigned char>(command[command.size() - 1 - letters]))) {
      ++letters;
    }
    const bool openWord =
        letters > 0 && letters < command.size() && command[command.size() - 1 - letters] == '\\';
    EXPECT_FALSE(openWord) << command;
  }
}

// Each letter of the alphabet is its accent command on its base letter: a
// symbol accent takes a letter unbraced, a letter accent braced, and the
// dotless i stands for i.
TEST(LatexCommandsTest, EachLetterOfTheAlphabetHasItsAccentCommand) {
  const std::map<Accent, std::string> accents = {{Accent::Ring, "\\r"},
                                                 {Accent::Caron, "\\v"},
                                                 {Accent::Acute, "\\'"},
                                                 {Accent::Diaeresis, "\\\""},
                                                 {Accent::Circumflex, "\\^"}};
  for (const Letter& letter : kLetters) {
    const std::string accent = accents.at(letter.accent);
    const bool letterAccent = std::isalpha(static_cast<unsigned char>(accent[1]));
    std::string base(1, letter.base);
    if (letter.base == 'i')
      base = "{\\i}";
    else if (letterAccent)
      base = "{" + base + "}";
    EXPECT_EQ(latexCommandOf(letter.unicode), accent + base) << letter.tex;
    EXPECT_EQ(latexCharacterOf(accent + base), letter.unicode) << letter.tex;
  }
}

TEST(LatexCommandsTest, CommandsOfCommonCharacters) {
  struct Case {
    char32_t character;
    std::string_view command;
  };
  const Case cases[] = {
      {U'\u0151', "\\H{o}"},
      {U'\u0142', "\\l{}"},
      {U'\u00DF', "\\ss{}"},
      {U'\u0105', "\\k{a}"},
      {U'\u00E7', "\\c{c}"},
      {U'\u00E0', "\\`a"},
      {U'\u00F1', "\\~n"},
      {U'\u00E5', "\\r{a}"},
      {U'\u00F8', "\\o{}"},
      {U'\u00E6', "\\ae{}"},
      {U'\u0219', "\\textcommabelow{s}"},
      {U'\u01C4', "D\\v{Z}"},
      {U'\u201E', "\\quotedblbase{}"},
      {U'\u201C', "\\textquotedblleft{}"},
      {U'\u2013', "\\textendash{}"},
      {U'\u2026', "\\textellipsis{}"},
      {U'\u20AC', "\\texteuro{}"},
      {U'\u00AD', "\\-"},
      {U'a', ""},       // ASCII stays as it is
      {U'\u4E2D', ""},  // no command
  };
  for (const Case& c : cases) {
    EXPECT_EQ(latexCommandOf(c.character), c.command) << static_cast<unsigned>(c.character);
  }
}

TEST(LatexCommandsTest, CommandsReadBackAsTheirCharacter) {
  int readings = 0;
  for (const LatexCommand& entry : kLatexCommands) {
    if (!entry.readsBack) continue;
    ++readings;
    EXPECT_EQ(latexCharacterOf(entry.command), entry.character) << entry.command;
  }
  EXPECT_GT(readings, 300);
  EXPECT_EQ(latexCharacterOf("\\textendash{}"), U'\u2013');  // shared with the figure dash
  EXPECT_EQ(latexCharacterOf("fi"), 0u);                     // plain text, not the ligature
  EXPECT_EQ(latexCharacterOf("D\\v{Z}"), 0u);                // D and Z with caron, not the digraph
  EXPECT_EQ(latexCharacterOf("\\'{a}"), 0u);                 // not in the table's form
}

}  // namespace
}  // namespace tranko
