// The readings of a text in each candidate page, and the verdicts that do not
// need a corpus to check: the end of an incomplete text, the byte order
// mark, the preamble, pages that read a text alike.
#include "guess/page_guess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepages/pages.h"
#include "guess/readings.h"
#include "tex/preamble.h"

namespace tranko::guess {
namespace {

std::span<const std::uint8_t> spanOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Readings, EachPageReadsItsOwnForms) {
  struct Row {
    std::uint8_t page;
    std::string bytes;
    bool complete;
    std::u32string characters;
  };
  const char32_t none = kNoCharacter;
  const std::vector<Row> rows = {
      {3, "a\xE8", true, U"a\u010D"},
      {kMacCePage, "\x8B", true, U"\u010D"},
      {5, "\xA7", true, {none}},  // a byte without a character in the page
      {kUtf8Page, "\xC4\x8D", true, U"\u010D"},
      {kUtf8Page, "c\xCC\x8C", true, U"\u010D"},  // a decomposed letter
      {kUtf8Page, "a\xC4", false, U"a"},          // cut by the end of what was read
      {kUtf8Page, "a\xC4", true, {U'a', none}},   // cut at the end of the text
      {kUtf8Page,
       "\x8D"
       "b",
       false,
       {none, U'b'}},
      {kTeXPage, "\\v{c}\\'a", true, U"\u010D\u00E1"},
      {kTeXPage, "\xE8", true, {none}},  // TeX text holds no byte above 127
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.bytes));
    ReadingBuffers buffers;
    readAs(row.page, spanOf(row.bytes), row.complete, buffers);
    EXPECT_EQ(std::u32string(buffers.characters.begin(), buffers.characters.end()), row.characters);
  }
}

TEST(GuessPage, VerdictsThatTheStructureDecides) {
  struct Row {
    std::string text;
    Verdict verdict;
    std::string name;
  };
  const std::vector<Row> rows = {
      {"", Verdict::Ascii, "ascii"},
      {"plain ASCII, no accents\n", Verdict::Ascii, "ascii"},
      {"\xEF\xBB\xBFplain ASCII\n", Verdict::Page, "utf8"},
      {std::string(kPreamble) + "plain ASCII\n", Verdict::Page, "tex"},
      {"a C string: \"\\n\" \\t\n", Verdict::Ascii, "ascii"},
      // é, í, á, č read alike in ISO 8859-2 and Windows-1250: the guess names one.
      {"Zde je trochu textu bez jedin\xE9ho h\xE1\xE8ku a \xE8\xE1rky, ale s \xE8\xEDslem.\n",
       Verdict::Page, "il2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Guess guess = guessPage(spanOf(row.text), true);
    EXPECT_EQ(guess.verdict, row.verdict);
    EXPECT_EQ(guessName(guess), row.name);
  }
}

}  // namespace
}  // namespace tranko::guess
