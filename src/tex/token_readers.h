// Readers of TeX input. Each consumes bytes of the input buffer from the
// position on, never at or beyond fill, and gives the exact text it consumed.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/run_state.h"

namespace tranko {

// While more of the file is to be read, a block ends when fewer undecoded
// bytes than this are left, so that they can be read again with what follows.
inline constexpr std::size_t kCarryOverMargin = 100;

constexpr bool isTeXLetter(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The tab is not a separator.
constexpr bool isTeXSeparator(std::uint8_t c) {
  return c == 8 || c == 10 || c == 13 || c == ' ';
}

// A reader's text ends at fill (`reachedFill`) when the bytes after the
// buffer, had there been any, could have belonged to it.
struct ControlSequence {
  std::string_view text;   // the backslash, the name and the separators after it
  std::size_t nameLength;  // a backslash and one non-letter, or a backslash and letters
  bool reachedFill;
};

struct NumberText {
  std::string_view text;     // the number and the separators after it
  std::size_t numberLength;  // an apostrophe and octal digits, a double quote and
                             // hexadecimal digits, or decimal digits
  bool reachedFill;
};

struct Argument {
  std::string_view text;   // everything consumed for the argument
  std::uint8_t character;  // the argument letter, or 0 when there is none
  bool reachedFill;
};

// Copies plain text up to the next backslash into the work buffer. Gives true
// when a backslash is next, false when the block has to end.
bool copyPlainRun(RunState& state);

// Reads a control sequence; the backslash is at the position.
ControlSequence readControlSequence(RunState& state);

// Reads the number after `\accent`.
NumberText readNumberText(RunState& state);

// The value of a number text (without its separators); above 255 it saturates
// at 256, which is no accent number.
unsigned numberValue(std::string_view number);

// Reads the argument of an accent: a character, a braced character, or a
// backslash with one character (braced or not), as in \'{\i}.
Argument readArgument(RunState& state);

}  // namespace tranko
