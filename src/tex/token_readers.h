// Readers of TeX input. Each consumes bytes of the input buffer from the
// position on, never at or beyond fill, and gives the exact text it consumed.
//
// They work on a TeXCursor: the input with its position and the work buffer
// with its count, which the TeX decoder keeps in locals for a whole block (in
// registers, since nothing the decoder writes can then alias them).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codepages/word_bytes.h"

namespace tranko {

// While more of the input is to come, a block ends when fewer undecoded
// bytes than this are left, so that they can be read again with what follows.
inline constexpr std::size_t kCarryOverMargin = 100;

// Character classes, one table lookup each.
enum CharacterClass : std::uint8_t {
  kLetter = 1,     // ASCII letters only; accented bytes are not letters
  kSeparator = 2,  // backspace, line feed, carriage return and space; the tab is not one
  kOctal = 4,
  kDecimal = 8,
  kHexadecimal = 16,  // capital letters only
};

inline constexpr std::array<std::uint8_t, 256> kCharacterClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= kLetter;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] |= kLetter;
  for (int c : {8, 10, 13, 32}) classes[c] |= kSeparator;
  for (int c = '0'; c <= '9'; ++c) classes[c] |= kDecimal | kHexadecimal | (c <= '7' ? kOctal : 0);
  for (int c = 'A'; c <= 'F'; ++c) classes[c] |= kHexadecimal;
  return classes;
}();

constexpr bool isTeXLetter(std::uint8_t c) {
  return kCharacterClasses[c] & kLetter;
}
constexpr bool isTeXSeparator(std::uint8_t c) {
  return kCharacterClasses[c] & kSeparator;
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

struct TeXCursor {
  const std::uint8_t* input;
  std::size_t position;  // the next input byte to read
  std::size_t fill;      // the input bytes there are; none is read at or beyond it
  bool moreInput;        // more input follows after fill
  std::uint8_t* work;    // at most one byte per input byte goes here, in words of 8
  std::size_t workCount;
  std::uint8_t rawHigh = 0;  // when set, what every copied byte above 127 becomes

  // Copies input bytes to the work buffer.
  void copyToWork(const std::uint8_t* bytes, std::size_t length) {
    if (rawHigh == 0) {
      std::memcpy(work + workCount, bytes, length);
    } else {
      for (std::size_t i = 0; i < length; ++i)
        work[workCount + i] = bytes[i] > 127 ? rawHigh : bytes[i];
    }
    workCount += length;
  }

  bool atFill() const { return position == fill; }
  std::string_view since(std::size_t start) const {
    return {reinterpret_cast<const char*>(input) + start, position - start};
  }
  template <typename Predicate>
  void skipWhile(Predicate predicate) {
    while (position < fill && predicate(input[position])) ++position;
  }
};

namespace readers {

constexpr bool isOctal(std::uint8_t c) {
  return kCharacterClasses[c] & kOctal;
}
constexpr bool isDecimal(std::uint8_t c) {
  return kCharacterClasses[c] & kDecimal;
}
constexpr bool isHexadecimal(std::uint8_t c) {
  return kCharacterClasses[c] & kHexadecimal;
}

}  // namespace readers

// Takes the plain bytes of a step, already copied, up to its first marked
// byte: a backslash, where it gives true, or a raw byte above 127, which it
// turns into rawHigh.
inline bool takePlainBefore(TeXCursor& c, std::size_t plain) {
  c.position += plain;
  c.workCount += plain;
  if (c.input[c.position] == '\\') return true;
  c.work[c.workCount++] = c.rawHigh;
  ++c.position;
  return false;
}

// Copies plain text up to the next backslash into the work buffer. Gives true
// when a backslash is next, false at the fill.
inline bool copyPlainText(TeXCursor& c) {
  // Runs between accents are short, so they are scanned and copied a word at
  // a time in one loop rather than by a search and a copy.
  const std::uint64_t highMask = c.rawHigh != 0 ? kEveryByteHigh : 0;
  while (c.position + 8 <= c.fill) {
    const std::uint64_t word = loadWord(c.input + c.position);
    storeWord(c.work + c.workCount, word);
    std::uint64_t marked = bytesEqualTo(word, '\\') | (word & highMask);
    if (marked != 0) {
      if (takePlainBefore(c, takeMarkedByte(marked))) return true;
      continue;
    }
    c.position += 8;
    c.workCount += 8;
  }
  while (c.position < c.fill && c.input[c.position] != '\\') {
    c.copyToWork(c.input + c.position, 1);
    ++c.position;
  }
  return c.position < c.fill;
}

// copyPlainText, unless the block has to end first: gives false then.
inline bool copyPlainRun(TeXCursor& c) {
  if (c.moreInput && c.position + kCarryOverMargin > c.fill) return false;
  return copyPlainText(c);
}

// Reads a control sequence; the backslash is at the position.
inline ControlSequence readControlSequence(TeXCursor& c) {
  const std::size_t start = c.position++;
  if (c.position < c.fill && isTeXLetter(c.input[c.position++])) c.skipWhile(isTeXLetter);
  const std::size_t nameLength = c.position - start;
  c.skipWhile(isTeXSeparator);
  return {c.since(start), nameLength, c.atFill()};
}

// Reads the number after `\accent`.
inline NumberText readNumberText(TeXCursor& c) {
  const std::size_t start = c.position;
  if (c.position < c.fill) {
    const std::uint8_t first = c.input[c.position];
    if (first == '\'') {
      ++c.position;
      c.skipWhile(readers::isOctal);
    } else if (first == '"') {
      ++c.position;
      c.skipWhile(readers::isHexadecimal);
    } else {
      c.skipWhile(readers::isDecimal);
    }
  }
  const std::size_t numberLength = c.position - start;
  c.skipWhile(isTeXSeparator);
  return {c.since(start), numberLength, c.atFill()};
}

// The value of a number text (without its separators); above 255 it saturates
// at 256, which is no accent number.
unsigned numberValue(std::string_view number);

// Reads the argument of an accent: a character, a braced character, or a
// backslash with one character (braced or not), as in \'{\i}.
inline Argument readArgument(TeXCursor& c) {
  const std::uint8_t* in = c.input;
  const std::size_t start = c.position;
  std::uint8_t character = 0;
  const auto take = [&c] { return c.position < c.fill ? (++c.position, true) : false; };
  const auto length = [&c, start] { return c.position - start; };

  if (take()) {
    const std::uint8_t first = in[start];
    if (first == '{') {
      take() && take();
      if (length() == 3 && in[start + 2] == '}') character = in[start + 1];
      if (length() >= 2 && in[start + 1] == '\\' && take() && in[start + 3] == '}') {
        character = in[start + 2];
      }
    } else if (first == '\\') {
      if (take() && (c.atFill() || !isTeXLetter(in[c.position]))) character = in[start + 1];
    } else {
      // A plain argument character is complete in itself.
      return {c.since(start), first, false};
    }
  }
  // Every other form may go on past the end of the buffer.
  return {c.since(start), character, c.atFill()};
}

}  // namespace tranko
