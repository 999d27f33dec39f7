// The page latex through the built program: a sample of names and
// typographic characters written as LaTeX, read back, and typeset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::readFile;
using testing::utf8;
using testing::writeFile;

using LatexE2E = testing::ToolTest;

const std::string kData = TRANKO_TEST_DATA;

const std::string kSample = utf8(
    u8"Příliš žluťoučký kůň úpěl ďábelské ódy. Ďatľov, ôsmy, mäso, Ĺudo, ŕ.\n"
    u8"Wałęsa, Łódź, Erdős, Gödel, Straße, Müller, François, Cœur, Ørsted, Åse, Ærø, Þór.\n"
    u8"„Uvozovky“ ‚jednoduché‘ »Gänse« – — … € 100 © § 5 °C\n");

const std::string kSampleLatex =
    "P\\v{r}\\'{\\i}li\\v{s} \\v{z}lu\\v{t}ou\\v{c}k\\'y k\\r{u}\\v{n} \\'up\\v{e}l "
    "\\v{d}\\'abelsk\\'e \\'ody. \\v{D}at\\v{l}ov, \\^osmy, m\\\"aso, \\'Ludo, \\'r.\n"
    "Wa\\l{}\\k{e}sa, \\L{}\\'od\\'z, Erd\\H{o}s, G\\\"odel, Stra\\ss{}e, M\\\"uller, "
    "Fran\\c{c}ois, C\\oe{}ur, \\O{}rsted, \\r{A}se, \\AE{}r\\o{}, \\TH{}\\'or.\n"
    "\\quotedblbase{}Uvozovky\\textquotedblleft{} \\quotesinglbase{}jednoduch\\'e"
    "\\textquoteleft{} \\guillemetright{}G\\\"anse\\guillemetleft{} \\textendash{} "
    "\\textemdash{} \\textellipsis{} \\texteuro{} 100 \\textcopyright{} \\textsection{} 5 "
    "\\textdegree{}C\n";

TEST_F(LatexE2E, SampleIsWrittenAsCommandsAndReadsBack) {
  const std::string latex = convert(kSample, {"-i:utf8", "-o:latex"});
  EXPECT_EQ(latex, kSampleLatex);
  EXPECT_EQ(convert(latex, {"-i:latex", "-o:utf8"}), kSample);
  // Over several blocks: commands and characters across every block end.
  std::string longer;
  while (longer.size() < 200000) longer += kSample;
  EXPECT_EQ(convert(convert(longer, {"-i:utf8", "-o:latex"}), {"-i:latex", "-o:utf8"}), longer);
}

// The 44 letters from a byte page, from TeX, and back to them.
TEST_F(LatexE2E, LettersOfTheBytePagesAndTeXGoThroughLatex) {
  const std::string latin2 = readFile(kData + "/letters.iso-8859-2");
  const std::string latex = convert(latin2, {"-i3", "-o:latex"});
  EXPECT_EQ(convert(latex, {"-i:latex", "-o3"}), latin2);
  EXPECT_EQ(convert(latex, {"-i:latex", "-o:utf8"}), readFile(kData + "/letters.utf8"));
  EXPECT_EQ(convert(convert(latin2, {"-i3", "-o0"}), {"-i0", "-o:latex"}), latex);
  EXPECT_EQ(convert("\x84\xE8\x93 \x80\n", {"-i:cp1250", "-o:latex"}),
            "\\quotedblbase{}\\v{c}\\textquotedblleft{} \\texteuro{}\n");
  EXPECT_EQ(convert("\\v{c}\\'{\\i} -- \\LaTeX\n", {"-i:latex", "-o:latex"}),
            "\\v{c}\\'{\\i} -- \\LaTeX\n");
  // An accent over a plain i is read as over \i, and written as that.
  EXPECT_EQ(convert("\\'i {\\^i} \\\"{i}\n", {"-i:latex", "-o:latex"}),
            "\\'{\\i} \\^{\\i} \\\"{\\i}\n");
  EXPECT_EQ(convert("B\\'ila\n", {"-i:latex", "-o3"}), "B\xEDla\n");
  // A byte order mark heads LaTeX source in UTF-8 as it heads UTF-8.
  EXPECT_EQ(convert("\xEF\xBB\xBF\\v{c}\n", {"-i:latex", "-o3"}), "\xE8\n");
  EXPECT_EQ(convert("\xEF\xBB\xBF\\v{c}\n", {"-i:latex", "-o:utf8"}), utf8(u8"\uFEFFč\n"));
}

TEST_F(LatexE2E, CharactersWithoutACommandAreOnesThePageLacks) {
  const std::string input = utf8(u8"č中\n");
  EXPECT_EQ(convert(input, {"-i:utf8", "-o:latex"}, 6), "");
  EXPECT_EQ(readFile(file("TRANKO.#$-")), utf8(u8"\\v{c}中\n"));
  EXPECT_EQ(convert(input, {"-i:utf8", "-o:latex", "-t"}, 5), "\\v{c}?\n");
  EXPECT_EQ(convert(input, {"-i:utf8", "-o:latex", "--fill=[]"}, 5), "\\v{c}[]\n");
  EXPECT_EQ(convert(utf8(u8"ł„\n"), {"-i:latex", "-o:il2", "-t"}, 5), "\xB3,,\n");
  // A byte with no character is counted once and written as it is; two such
  // bytes side by side are two, though they would make a UTF-8 character.
  struct Raw {
    std::string page;
    std::string input;  // also the result
    int count;
  };
  const std::vector<Raw> raws = {{"-i:cp1250", "a\x81\n", 1},
                                 {"-i:koi8", "\xDC\xAC\n", 2},
                                 {"-i0", "\\v{c}\xC3\xA9 \xE8\xFF\n", 4}};
  for (const Raw& r : raws) {
    SCOPED_TRACE(r.page);
    writeFile(file("in"), r.input);
    const testing::ToolResult result = tranko({r.page, "-o:latex", "in", "out"});
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.output.find("ERROR !! " + std::to_string(r.count) + " input character(s)"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(readFile(file("TRANKO.#$-")), r.input);
  }
}

// pdfLaTeX with T1 fonts typesets the output, and the text taken back from
// the PDF is the sample: LaTeX builds the ellipsis of three spaced periods,
// and pdftotext breaks the lines where the paragraph does.
TEST_F(LatexE2E, PdfLatexTypesetsTheSample) {
  if (std::system("pdflatex --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is missing";
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is missing";
  // Latin Modern: T1 fonts of outlines, whose text pdftotext can take back.
  if (std::system("kpsewhich lmodern.sty >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "the Latin Modern fonts are missing";
  }
  const std::string body = convert(kSample, {"-i:utf8", "-o:latex"});
  writeFile(file("sample.tex"),
            "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage{textcomp}\n"
            "\\usepackage{lmodern}\n\\pagestyle{empty}\n\\begin{document}\n"
            "\\raggedright\\hyphenpenalty=10000 \\exhyphenpenalty=10000\n" +
                body + "\\end{document}\n");
  const std::string command = "cd '" + directory() +
                              "' && pdflatex -interaction=nonstopmode sample.tex >/dev/null 2>&1"
                              " && pdftotext -enc UTF-8 sample.pdf sample.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << readFile(file("sample.log"));
  const auto words = [](const std::string& text) {
    std::string joined;
    for (const char c : text) {
      const bool space = c == ' ' || c == '\n' || c == '\f';
      if (!space)
        joined += c;
      else if (!joined.empty() && joined.back() != ' ')
        joined += ' ';
    }
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    return joined;
  };
  std::string expected = kSample;
  const std::string ellipsis = utf8(u8"…");
  expected.replace(expected.find(ellipsis), ellipsis.size(), ". . .");
  EXPECT_EQ(words(readFile(file("sample.txt"))), words(expected));
}

}  // namespace
}  // namespace tranko
