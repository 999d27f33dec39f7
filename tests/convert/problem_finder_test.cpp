// The problems -v names: each count of the conversion is made of exactly the
// characters the finder records, on every page pair and rule; positions
// across line ends of every kind and across the block end, and in LaTeX
// source.
#include "convert/problem_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codepages/pages.h"
#include "convert/buffers.h"
#include "convert/converter.h"
#include "reference/random_text.h"

namespace tranko {
namespace {

int discard(void*, const std::uint8_t*, std::size_t) {
  return 0;
}

void run(Converter& converter, const ConverterOptions& options, const std::string& input) {
  converter.start(options);
  const Sink sink{discard, nullptr};
  EXPECT_EQ(
      converter.feed({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, sink),
      Progress::Going);
  EXPECT_EQ(converter.finish(sink), Progress::Going);
}

std::uint64_t countOf(const ProblemFinder& finder, ProblemKind kind) {
  return finder.record(kind).count;
}

TEST(ProblemFinder, NamesExactlyWhatTheKernelsCount) {
  std::mt19937 random(22);
  const std::string text = reference::randomText(random, kBlockSize + 9000);
  LackingRule fill;
  fill.fill = true;
  fill.fillText = sequenceOf("#");
  LackingRule nearest;
  nearest.nearest = true;
  LackingRule both = fill;
  both.nearest = true;
  Converter converter;
  ASSERT_TRUE(converter.reserve());
  // The LaTeX reader and writer count nothing of their own: into LaTeX the
  // characters without a command count, found by the writer itself.
  for (std::uint8_t from = 0; from < kPageCount; ++from) {
    for (std::uint8_t to = 0; to < kPageCount; ++to) {
      for (const LackingRule& lacking : {LackingRule{}, fill, nearest, both}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + ", rule " +
                     std::to_string(lacking.nearest) + std::to_string(lacking.fill));
        ConverterOptions options;
        options.inputPage = from;
        options.outputPage = to;
        options.noPreambleSearch = true;
        options.lacking = lacking;
        options.findProblems = true;
        run(converter, options, text);
        const CharacterCounts& counts = converter.counts();
        const ProblemFinder& finder = converter.problems();
        EXPECT_EQ(finder.counts(), counts);
        // A malformed byte is named apart from the count it is in.
        const std::uint64_t malformed = countOf(finder, ProblemKind::Malformed);
        const bool malformedUnconvertible = to == kTeXPage;
        EXPECT_EQ(
            countOf(finder, ProblemKind::NonAlphabet) + (malformedUnconvertible ? 0 : malformed),
            counts.nonAlphabet);
        EXPECT_EQ(
            countOf(finder, ProblemKind::Unconvertible) + (malformedUnconvertible ? malformed : 0),
            counts.unconvertible);
        EXPECT_EQ(countOf(finder, ProblemKind::Collision), counts.collisions);
        EXPECT_EQ(countOf(finder, ProblemKind::Transliterated), counts.transliterated);
        EXPECT_EQ(countOf(finder, ProblemKind::Filled), counts.filled);
        if (from != kUtf8Page && from != kLatexPage) {
          EXPECT_EQ(malformed, 0u);
        }
      }
    }
  }
}

TEST(ProblemFinder, PositionsAcrossLineEndsAndTheBlockEnd) {
  struct Case {
    std::string input;
    TextPosition first;
  };
  const std::string padding(kBlockSize - 3, 'a');
  const std::vector<Case> cases = {
      {"\xA4", {1, 1}},
      {"ab\xA4", {1, 3}},
      {"a\r\nb\rc\nd\n\n\xA4", {6, 1}},
      {"\r\r\n\n\r x\xA4", {5, 3}},
      // A CR LF cut by the block end is one line end.
      {padding + "a\r\n\xA4", {2, 1}},
      {padding + "ab\r\n\xA4", {2, 1}},
      {padding + "\r\n\xA4", {2, 1}},
      {padding + "abc\r\n\xA4", {2, 1}},
      {padding + "abcdefgh\xA4", {1, kBlockSize + 6}},
  };
  Converter converter;
  ASSERT_TRUE(converter.reserve());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    ConverterOptions options;
    options.inputPage = kIsoLatin2Page;
    options.outputPage = kKamenickyPage;
    options.findProblems = true;
    run(converter, options, c.input);
    const ProblemRecord& record = converter.problems().record(ProblemKind::NonAlphabet);
    EXPECT_EQ(record.first.line, c.first.line);
    EXPECT_EQ(record.first.column, c.first.column);
  }
}

// Read from LaTeX, a character is where its command or its own bytes begin
// in the source, and a column is a character of the source.
TEST(ProblemFinder, LatexPositionsAreThoseOfTheSource) {
  struct Case {
    std::uint8_t from;
    std::uint8_t to;
    ProblemKind kind;
    TextPosition first;
    std::string input;
  };
  constexpr std::uint8_t latex = kLatexPage;
  constexpr ProblemKind lacking = ProblemKind::Unconvertible;
  // The reader leaves the end of a full block for the next: a command across
  // the block end is read whole, at its place.
  const std::string padding(kBlockSize - 3, 'a');
  const std::vector<Case> cases = {
      {latex, kIsoLatin2Page, lacking, {2, 9}, "\\'a \\v{c}\n {\\'\\i} \\texteuro"},
      {latex, kIsoLatin2Page, lacking, {1, 8}, "\\v c\\'i\\quotedblbase{}"},
      {latex, kKamenickyPage, lacking, {1, 14}, "x\\emph{\\v c} \xC5\x82"},
      {latex, kKamenickyPage, ProblemKind::Malformed, {1, 2}, "\xC3\xA1\xFF"},
      {latex, kKamenickyPage, lacking, {1, kBlockSize}, padding + "ab\\texteuro{}"},
      {latex, latex, lacking, {2, 6}, "\\'i\r\n\\v{c}\xE4\xB8\xAD"},
      {kUtf8Page, latex, lacking, {2, 3}, "\xC3\xA1\n\xC5\x82 \xE4\xB8\xAD"},
      {kKamenickyPage, latex, lacking, {2, 2}, "x\n\xA0\xB0"},
  };
  Converter converter;
  ASSERT_TRUE(converter.reserve());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 30));
    ConverterOptions options;
    options.inputPage = c.from;
    options.outputPage = c.to;
    options.findProblems = true;
    run(converter, options, c.input);
    const ProblemRecord& record = converter.problems().record(c.kind);
    EXPECT_EQ(record.count, 1u);
    EXPECT_EQ(record.first.line, c.first.line);
    EXPECT_EQ(record.first.column, c.first.column);
  }
}

}  // namespace
}  // namespace tranko
