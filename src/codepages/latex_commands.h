// The LaTeX command of each character beyond ASCII that has one, as a
// document with T1 fonts reads it. The table itself is generated
// (latex_command_table.h).
#pragma once

#include <string_view>

namespace tranko {

struct LatexCommand {
  char32_t character;
  std::string_view command;
  // The command reads back as this character: it is a single command, and
  // of the characters that share it, this is the one it stands for. Plain
  // text (fi for the ligature) and text around a command do not.
  bool readsBack;
};

// The command that writes the character, or an empty view when it has none.
std::string_view latexCommandOf(char32_t character);

// The character that a command, in the form the table writes it, reads back
// as, or 0 when it is none of them.
char32_t latexCharacterOf(std::string_view command);

}  // namespace tranko
