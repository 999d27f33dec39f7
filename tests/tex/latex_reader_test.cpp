#include "tex/latex_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepages/latex_command_table.h"
#include "codepages/utf8.h"
#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::utf8;
std::string read(const std::string& text, std::size_t position = 0, bool more = false,
                 std::size_t* end = nullptr) {
  std::vector<std::uint8_t> out(text.size());
  const LatexRead result =
      readLatex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, position, more,
                out.data());
  if (end != nullptr) *end = result.position;
  return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(result.produced)};
}

TEST(LatexReaderTest, ReadsTheFormsPeopleWrite) {
  struct Case {
    std::string latex;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"\\'a \\'{a} {\\'a} \\' a \\'A", utf8(u8"á á á á Á")},
      {"\\v c \\v{c}\\v{C} {\\v z}", utf8(u8"č čČ ž")},
      {"\\r{u} \\r u \\r{U}", utf8(u8"ů ů Ů")},
      {"\\'\\i, \\'{\\i}, {\\'\\i}, \\\"{\\i}", utf8(u8"í, í, í, ï")},
      // T1 reads these four accents over a plain i as over \i; no other accent.
      {"\\'i \\'{i} {\\'i} \\' i \\\"i \\^i \\`i \\`{i}", utf8(u8"í í í í ï î ì ì")},
      {"\\v i \\H{i} \\'{ij} \\'in", utf8(u8"\\v i \\H{i} \\'{ij} ín")},
      {"\\ss, \\ss{}, {\\ss}, \\ss{}e, \\ss e", utf8(u8"ß, ß, ß, ße, ße")},  // TeX eats the space
      {"\\l{} \\L{} \\l, \\o{}\\O{} \\ae{}\\AE{}", utf8(u8"ł Ł ł, øØ æÆ")},
      {"\\H{o} \\H o \\k{a} \\c{c} \\`a \\~n \\aa{} \\AA", utf8(u8"ő ő ą ç à ñ å Å")},
      {"\\quotedblbase{}x\\textquotedblleft{} \\textendash{} \\texteuro", utf8(u8"„x“ – €")},
      {"\\={\\AE} \\textcommabelow{s} \\nobreakspace{}", utf8(u8"Ǣ ș \u00A0")},
      // Everything else stays as it is.
      {"-- --- \\LaTeX{} \\emph{x} $\\alpha$ \\\\ \\% 100\\,\\%", ""},
      {"\\\\'a \\textbf{\\v{c}} \\v{x} \\'{ab} \\ssx \\v",
       utf8(u8"\\\\'a \\textbf{č} \\v{x} \\'{ab} \\ssx \\v")},
      {"{\\bf x} {\\'a", utf8(u8"{\\bf x} {á")},
      {utf8(u8"už čtu \\'a"), utf8(u8"už čtu á")},  // UTF-8 in the source stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.latex), c.text.empty() ? c.latex : c.text) << c.latex;
  }
}

// Every command of the table that reads back, in the form the table writes.
TEST(LatexReaderTest, ReadsEveryCommandOfTheTable) {
  for (const LatexCommand& entry : kLatexCommands) {
    if (!entry.readsBack) continue;
    const Sequence character = utf8Sequence(entry.character);
    EXPECT_EQ(read(std::string(entry.command) + "x"), std::string(character.view()) + "x")
        << entry.command;
  }
}

// Each byte read names the byte of the source it came from: its own, or the
// first of the command it was read from.
TEST(LatexReaderTest, SourcesNameWhereEachByteCameFrom) {
  const std::string latex = utf8(u8"a\\'ib{\\v c}č\\emph{x}");
  std::vector<std::uint8_t> out(latex.size());
  std::vector<std::uint32_t> sources(latex.size());
  const LatexRead result =
      readLatex({reinterpret_cast<const std::uint8_t*>(latex.data()), latex.size()}, 0, false,
                out.data(), sources.data());
  EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(result.produced)),
            read(latex));
  sources.resize(result.produced);
  EXPECT_EQ(sources,
            (std::vector<std::uint32_t>{0, 1, 1, 4, 5, 5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

// Wherever the input ends while more follows, the reader leaves enough for
// the next call to read what it would have read at once.
TEST(LatexReaderTest, AnyCutGivesTheWholeReading) {
  std::string text;
  while (text.size() < 700)
    text += utf8(u8"\\v c\\' a {\\'\\i}\\ss    x\\textendash{}\\v{\\i}ů\\emph{y} ");
  const std::string whole = read(text);
  for (std::size_t cut = kLatexLookahead; cut <= text.size(); ++cut) {
    std::size_t end = 0;
    const std::string first = read(text.substr(0, cut), 0, true, &end);
    ASSERT_LE(end, cut);
    ASSERT_EQ(first + read(text, end), whole) << cut;
  }
}

}  // namespace
}  // namespace tranko
