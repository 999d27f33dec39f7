// The readings of a text in each candidate page, and the verdicts that do not
// need a corpus to check: the end of an incomplete text, the byte order
// mark, the preamble, pages that read a text alike.
#include "guess/page_guess.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    std::u32string characters;
  };
  const char32_t none = kNoCharacter;
  const std::vector<Row> rows = {
      {3, "a\xE8", U"a\u010D"},
      {kMacCePage, "\x8B", U"\u010D"},
      {5, "\xA7", {none}},  // a byte without a character in the page
      {kUtf8Page, "\xC4\x8D", U"\u010D"},
      {kUtf8Page, "c\xCC\x8C", U"\u010D"},  // a decomposed letter
      {kUtf8Page, "a\xC4", {U'a', none}},   // a sequence cut short
      {kUtf8Page, std::string("\x8D") + "b", {none, U'b'}},
      {kTeXPage, "\\v{c}\\'a", U"\u010D\u00E1"},
      {kTeXPage, "\xE8", {none}},  // TeX text holds no byte above 127
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.bytes));
    ReadingBuffers buffers;
    readAs(row.page, spanOf(row.bytes), buffers);
    EXPECT_EQ(std::u32string(buffers.characters.begin(), buffers.characters.end()), row.characters);
  }
}

TEST(GuessPage, VerdictsThatTheStructureDecides) {
  struct Row {
    std::string text;
    Verdict verdict;
    std::string name;
    bool complete = true;
  };
  std::string latex;  // longer than what the guess reads, cut in mid-command
  while (latex.size() < 70000) latex += "\\section{Intro} Some text \\emph{x}, C:\\temp.\n";
  const std::string windows =
      "Je\x9At\xEC \x9A\x9D"
      "astn\xFD \x9E\xE1k p\xF8i\x9A"
      "el na \xE8"
      "as.\n";
  std::string longer;
  for (int i = 0; i < 30; ++i) longer += windows;
  const std::vector<Row> rows = {
      {"", Verdict::Ascii, "ascii"},
      {"plain ASCII, no accents\n", Verdict::Ascii, "ascii"},
      {"\xEF\xBB\xBFplain ASCII\n", Verdict::Page, "utf8"},
      {std::string(kPreamble) + "plain ASCII\n", Verdict::Page, "tex"},
      {"a C string: \"\\n\" \\t\n", Verdict::Ascii, "ascii"},
      {latex.substr(0, 60000), Verdict::Ascii, "ascii", false},
      // No text: a NUL byte, more than a few controls, a binary format's start.
      {std::string("plain\0text\n", 11), Verdict::Binary, "binary"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x0E plain\n", Verdict::Binary, "binary"},
      {"a few: \x07\x08\x08\x08 \x1A\x1A\x1A\x7F, tab\t, form feed\f, escape\x1B\r\n",
       Verdict::Ascii, "ascii"},
      {"\x1F\x8B\x08", Verdict::Binary, "binary"},
      {"%PDF-1.7\n", Verdict::Binary, "binary"},
      // An accent command that reads as a letter is TeX, or too little to tell.
      {"Pan \\^o\n", Verdict::Unknown, "unknown"},
      // é, í, á, č read alike in ISO 8859-2 and Windows-1250: the guess names one.
      {"Zde je trochu textu bez jedin\xE9ho h\xE1\xE8ku a \xE8\xE1rky, ale s \xE8\xEDslem.\n",
       Verdict::Page, "il2"},
      // Windows-1250 reads it best, but has no character for 0x81: no page
      // reads it right, though one stray byte in a longer text does not count.
      {windows + "\x81\n", Verdict::Unknown, "unknown"},
      {longer + "\x81\n", Verdict::Page, "cp1250"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 80));
    const Guess guess = guessPage(spanOf(row.text), row.complete);
    EXPECT_EQ(guess.verdict, row.verdict);
    EXPECT_EQ(guessName(guess), row.name);
  }
}

// Short texts whose pages differ in a letter or two, where the neighbours of
// the letter and its case decide: page 5 reads "\xA6" as "ž" where page 2
// reads "Ž", ISO 8859-2 reads Windows-1250's "ľ" as "ž", and ISO 8859-2
// reads the "á" of pages 1, 2 and 5 as a no-break space inside a word.
TEST(GuessPage, ShortTextsThatOneLetterTellsApart) {
  struct Row {
    std::string text;
    std::string name;
  };
  const std::vector<Row> rows = {
      {"Lid\x82 v\xD8"
       "d\xA1, \xA6"
       "e inovace nejsou pojmem v\xD8"
       "dce.\n",
       "pc2alt"},
      {"\xE6ikmos\x9C a \xA6ivotnos\x9C.\n", "pc2alt"},
      {"Nov\xE1 tabu\xBEka obsahuje \xFA"
       "daje.\n",
       "cp1250"},
      {"n\xA0sledkem nedostatku pohybu sl\xA0"
       "bne.\n",
       "pc2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(guessName(guessPage(spanOf(row.text), true)), row.name);
  }
}

// What the characters above ASCII tell, whatever the words: well-formed
// UTF-8 is UTF-8 in any language, a list of odd words in a page that reads
// its letters right is named, and a table drawn with boxes, which every page
// reads as no text (or as one letter over and over), names none.
TEST(GuessPage, TheCharactersAboveAsciiDecide) {
  std::string patterns;  // hyphenation patterns in ISO 8859-2, digits between letters
  for (const char* line : {".a4da", ".dne4",
                           ".p\xF8"
                           "e3",
                           "4\xBE"
                           "1",
                           "1\xF8",
                           "\xF8"
                           "2k",
                           ".\xBE\xED"
                           "4",
                           "\xFA"
                           "1",
                           "\xB9"
                           "1t",
                           "\xB9"
                           "2\xBB",
                           "1\xE8",
                           "\xE8"
                           "2k",
                           "4\xEC\xF8",
                           "\xF9"
                           "1",
                           "1\xEF\xE1",
                           ".v\xFD"
                           "3"}) {
    for (int i = 0; i < 3; ++i) patterns += std::string(line) + "\n";
  }
  std::string box = "\xC9" + std::string(30, '\xCD') + "\xBB\n";
  for (const char* row : {"Name", "Value", "Total", "Count"})
    box += "\xBA " + std::string(row) + std::string(28 - std::string(row).size(), ' ') + " \xBA\n";
  box += "\xC8" + std::string(30, '\xCD') + "\xBC\n";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84.\n",
       "utf8"},
      {"\xC3\x9C"
       "ber die Br\xC3\xBC"
       "cke, sch\xC3\xB6n.\n",
       "utf8"},
      {patterns, "il2"},
      {box, "unknown"},
  };
  for (const auto& [text, name] : rows) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(guessName(guessPage(spanOf(text), true)), name);
  }
}

// Czech text that quotes a Slovak paragraph reads plausibly in neither
// language alone, but line by line in each: ISO 8859-2, not unknown.
TEST(GuessPage, CzechAndSlovakInOneText) {
  const std::string text =
      "stromky si vybere s\xE1m. Na z\xE1v\xECr se prom\xEDtaly fotografie z v\xFDstavy\x0D\n"
      "ovoce a zeleniny, na kter\xE9 spolek z\xEDskal dv\xEC \xE8"
      "estn\xE1 uzn\xE1n\xED za d\xFDn\xEC a\x0D\n"
      "za sb\xEDrku star\xFD"
      "ch odr\xF9"
      "d \xB9vestek.\x0D\n"
      "\x0D\n"
      "NA SALA\xA9I POD KRIV\xC1\xD2OM\x0D\n"
      "\x0D\n"
      "Ke\xEF sme v sobotu r\xE1no vy\xB9li zo \xA9trbsk\xE9ho Plesa, nad hrebe\xF2mi e\xB9te\x0D\n"
      "le\xBE"
      "ala hmla. Chodn\xEDk st\xFApal pomaly cez kosodrevinu a vzduch vo\xF2"
      "al\x0D\n"
      "\xBEivicou a mokrou tr\xE1vou. Okolo poludnia sme do\xB9li na sala\xB9, kde n\xE1s\x0D\n";
  EXPECT_EQ(guessName(guessPage(spanOf(text), true)), "il2");
}

// Lines of English in a Czech text (a message, a command's description) are
// no text in another language: the words with letters above ASCII are Czech.
TEST(GuessPage, CzechWithLinesOfEnglish) {
  const std::string text =
      "Program p\xF8\x65v\xE1\x64\xED text mezi k\xF3\x64ov\xFDmi str\xE1nkami.\n"
      "This program converts text between code pages. It reads the input file and\n"
      "writes the converted text to the output file, or to the standard output.\n"
      "The options are described in the manual page, with the usual examples.\n"
      "Po p\xF8\x65vodu zkontrolujte v\xFDsledek.\n";
  EXPECT_EQ(guessName(guessPage(spanOf(text), true)), "il2");
}

// Affix rules of a Czech spelling dictionary in ISO 8859-2: lists of endings
// and bracketed letter sets, whose short words may read as Hungarian or
// French, and whose "ž" after "z" reads as the Slovak "ľ" in Windows-1250.
TEST(GuessPage, AffixRulesAreCzech) {
  const auto iso88592 = [](const std::string& utf8) {
    const std::vector<std::pair<std::string, char>> letters = {
        {"\xC3\xA1", '\xE1'}, {"\xC4\x8D", '\xE8'}, {"\xC3\xA9", '\xE9'}, {"\xC4\x9B", '\xEC'},
        {"\xC3\xAD", '\xED'}, {"\xC3\xB3", '\xF3'}, {"\xC5\xA5", '\xBB'}, {"\xC3\xBA", '\xFA'},
        {"\xC5\xAF", '\xF9'}, {"\xC3\xBD", '\xFD'}, {"\xC5\xBE", '\xBE'}, {"\xC5\x99", '\xF8'}};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto found = std::find_if(letters.begin(), letters.end(), [&](const auto& letter) {
        return utf8.compare(i, letter.first.size(), letter.first) == 0;
      });
      if (found == letters.end()) {
        out += utf8[i++];
      } else {
        out += found->second;
        i += found->first.size();
      }
    }
    return out;
  };
  std::string endings = "SFX A Y 40\n";
  for (const char* ending : {"ete", "eteme", "etete", "e\xC5\xA5me", "e\xC5\xA5te", "etl", "etla",
                             "etli", "etlo", "etly", "e\xC5\xA5", "eta"}) {
    endings += "SFX A   \xC3\xA9st         " + std::string(ending) + "        [^n]\xC3\xA9st\n";
  }
  std::string sets =
      "SFX S   e           i          e\nSFX S   e           \xC3\xAD          e\n"
      "SFX S   \xC4\x9B           i          \xC4\x9B\nSFX S   \xC4\x9B           \xC3\xAD"
      "          \xC4\x9B\n\nSFX Q Y 186\n";
  for (const char* rule :
       {"um          0          [^aeiouy\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xBD\xC5\xAF"
        "\xC4\x9Br]um",
        "rum         r          [aeiouy\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xBD\xC5\xAF"
        "\xC4\x9B]rum",
        "ba          eb         [\xC4\x8D"
        "dlstvz\xC5\xBE]ba",
        "bo          eb         [\xC4\x8D"
        "dlstvz\xC5\xBE]bo",
        "by          eb         [\xC4\x8D"
        "dlstvz\xC5\xBE]by",
        "ba          b          [^\xC4\x8D"
        "dlrstvz\xC5\xBE]ba",
        "bo          b          [^\xC4\x8D"
        "dlrstvz\xC5\xBE]bo"}) {
    sets += "SFX Q   " + std::string(rule) + "\n";
  }
  for (const std::string& text : {endings, sets}) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(guessName(guessPage(spanOf(iso88592(text)), true)), "il2");
    EXPECT_EQ(guessName(guessPage(spanOf(text), true)), "utf8");
  }
}

}  // namespace
}  // namespace tranko::guess
