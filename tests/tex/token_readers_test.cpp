#include "tex/token_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tranko {
namespace {

// A cursor at the start of the text, with the text as the whole input.
struct Reading {
  explicit Reading(std::string text, bool more = false)
      : input(std::move(text)),
        work(2 * input.size() + 8),  // a test may copy the same run twice
        cursor{reinterpret_cast<const std::uint8_t*>(input.data()),
               0,
               input.size(),
               more,
               work.data(),
               0} {}

  std::string input;
  std::vector<std::uint8_t> work;
  TeXCursor cursor;
};

struct SequenceCase {
  std::string input;
  std::string text;
  std::size_t nameLength;
  bool reachedFill;
};

TEST(TokenReadersTest, ControlSequence) {
  const std::vector<SequenceCase> cases = {
      {"\\v{C}", "\\v", 2, false},              // stops at the brace
      {"\\vC ", "\\vC ", 3, true},              // one control word, not \v with an argument
      {"\\v  C", "\\v  ", 2, false},            // separators belong to the token
      {"\\' \r\n\bx", "\\' \r\n\b", 2, false},  // after a control symbol too
      {"\\v\tC", "\\v", 2, false},              // the tab is no separator
      {"\\accent23u", "\\accent", 7, false},
      {"\\\\x", "\\\\", 2, false},
      {"\\", "\\", 1, true},  // a backslash at the very end
      {"\\soft", "\\soft", 5, true},
  };
  for (const SequenceCase& c : cases) {
    Reading r(c.input);
    const ControlSequence sequence = readControlSequence(r.cursor);
    EXPECT_EQ(sequence.text, c.text) << c.input;
    EXPECT_EQ(sequence.nameLength, c.nameLength) << c.input;
    EXPECT_EQ(sequence.reachedFill, c.reachedFill) << c.input;
    EXPECT_EQ(r.cursor.position, c.text.size()) << c.input;
  }
}

struct NumberCase {
  std::string input;  // what follows \accent
  std::string text;
  std::size_t numberLength;
  unsigned value;
};

TEST(TokenReadersTest, NumberTextAndValue) {
  const std::vector<NumberCase> cases = {
      {"23u", "23", 2, 23},    {"23 u", "23 ", 2, 23},
      {"'27u", "'27", 3, 23},  {"\"17u", "\"17", 3, 23},
      {"127", "127", 3, 127},  {"'177 ", "'177 ", 4, 127},
      {"\"5E", "\"5E", 3, 94}, {"\"5e", "\"5", 2, 5},  // small hexadecimal letters are not digits
      {"'28", "'2", 2, 2},                             // 8 is no octal digit
      {"'", "'", 1, 0},                                // a base and no digit
      {"\"", "\"", 1, 0},      {"", "", 0, 0},
      {"u", "", 0, 0},         {"99999999999", "99999999999", 11, 256},  // too large for any accent
  };
  for (const NumberCase& c : cases) {
    Reading r(c.input);
    const NumberText number = readNumberText(r.cursor);
    EXPECT_EQ(number.text, c.text) << c.input;
    EXPECT_EQ(number.numberLength, c.numberLength) << c.input;
    EXPECT_EQ(numberValue(number.text.substr(0, number.numberLength)), c.value) << c.input;
  }
}

struct ArgumentCase {
  std::string input;  // what follows the accent name
  std::string text;
  char character;
};

TEST(TokenReadersTest, Argument) {
  const std::vector<ArgumentCase> cases = {
      {"{C}x", "{C}", 'C'}, {"e{}", "e", 'e'},      {"{\\i}x", "{\\i}", 'i'}, {"\\i x", "\\i", 'i'},
      {"\\i", "\\i", 'i'},  // the end of the file is no letter
      {"\\ij", "\\i", 0},   // \ij is a control word
      {"{ab}", "{ab", 0},   {"{\\ij}", "{\\ij", 0}, {"{C", "{C", 0},          {"{", "{", 0},
      {"", "", 0},
  };
  for (const ArgumentCase& c : cases) {
    Reading r(c.input);
    const Argument argument = readArgument(r.cursor);
    EXPECT_EQ(argument.text, c.text) << c.input;
    EXPECT_EQ(argument.character, static_cast<std::uint8_t>(c.character)) << c.input;
    EXPECT_EQ(r.cursor.position, c.text.size()) << c.input;
  }
}

TEST(TokenReadersTest, PlainRunsAndTheCarryOverMargin) {
  const std::string text = std::string(300, 'a') + "\\v" + std::string(20, 'b');  // 322 bytes
  Reading r(text, true);  // more of the input is still to come
  TeXCursor& c = r.cursor;

  EXPECT_TRUE(copyPlainRun(c));  // stops at the backslash
  EXPECT_EQ(c.position, 300u);
  EXPECT_EQ(c.workCount, 300u);
  EXPECT_EQ(std::string(r.work.begin(), r.work.begin() + 300), std::string(300, 'a'));

  c.position = text.size() - 100;  // exactly 100 left: a run may start
  EXPECT_TRUE(copyPlainRun(c));    // and goes on to the backslash among them
  EXPECT_EQ(c.position, 300u);

  c.position = text.size() - 99;  // 99 left: the block ends at once
  c.workCount = 0;
  EXPECT_FALSE(copyPlainRun(c));
  EXPECT_EQ(c.position, text.size() - 99);
  EXPECT_EQ(c.workCount, 0u);

  c.moreInput = false;  // at the end of the input the margin does not apply
  c.position = 302;
  EXPECT_FALSE(copyPlainRun(c));
  EXPECT_EQ(c.position, text.size());
  EXPECT_EQ(c.workCount, 20u);
}

}  // namespace
}  // namespace tranko
