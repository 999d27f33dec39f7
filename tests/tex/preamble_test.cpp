/*
 * Checks that the TeX writer passes the preamble through byte for byte with each available kernel
 * variant, and where findPreambleEnd puts its end in a given input. The search cases build their
 * input from kMarker and various line ends, and give the end as a sum of lengths, so each can be
 * followed by hand.
 */
#include "tex/preamble.h"

#include <gtest/gtest.h>

#include "tex/tex_encoder.h"

namespace tranko {
namespace {

const std::string kMarker = "% endofdefsfromtranko %";

// The span points into the text without copying it, so the text must outlive it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(PreambleTest, IsAsciiThatTheTeXWriterLeavesUnchanged) {
  EXPECT_EQ(kPreamble.size(), 348u);
  std::vector<std::uint8_t> out(kPreamble.size() + 16);
  const SequenceTable table = buildTeXOutputTable(buildFusedTable(buildPageTables(2, 0), {}));
  for (const KernelVariant variant : availableKernelVariants()) {
    SCOPED_TRACE(nameOf(variant));
    // The flush limit is the full length, so a single call must do: 348 bytes reach a limit of 348
    // but do not pass it.
    const SequencesWritten written =
        writeSequences(table, bytesOf(kPreamble), out, kPreamble.size(), variant);
    EXPECT_EQ(written.consumed, kPreamble.size());
    EXPECT_EQ(std::string(out.begin(), out.begin() + written.produced), kPreamble);
    EXPECT_EQ(written.counts.unconvertible, 0u);
  }
}

struct SearchCase {
  const char* what;
  std::string input;
  std::optional<std::size_t> end;
};

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line\r\n";
  return text;
}

TEST(PreambleTest, SearchForTheEndMarker) {
  const std::string preamble(kPreamble);
  const std::vector<SearchCase> cases = {
      {"the whole preamble, then text", preamble + "Text", preamble.size()},
      {"marker on line 9", lines(8) + kMarker + "\r\n\r\nText", 8 * 6 + kMarker.size() + 4},
      {"marker on line 10", lines(9) + kMarker + "\r\n\r\nText", std::nullopt},
      {"marker followed directly by text", kMarker + "\r\nText", kMarker.size() + 2},
      {"blank before the marker", " " + kMarker + "\r\n", std::nullopt},
      {"blank after the marker", kMarker + " \r\n", std::nullopt},
      {"line feeds alone end lines", "a\n" + kMarker + "\n", 2 + kMarker.size() + 1},
      {"line feeds, then the empty line", "a\n" + kMarker + "\n\nText", 2 + kMarker.size() + 2},
      {"carriage returns alone", "a\r" + kMarker + "\r\rText", 2 + kMarker.size() + 2},
      {"mixed line ends", "a\r\nb\n" + kMarker + "\r\r\nText", 5 + kMarker.size() + 3},
      {"line feeds, marker on line 10", lines(9) + "\n" + kMarker + "\n", std::nullopt},
      {"a carriage return takes the byte after it, as it always did", "a\rx" + kMarker + "\r\n",
       3 + kMarker.size() + 2},
      {"marker at the very end", kMarker, kMarker.size()},
      {"marker and a lone carriage return", kMarker + "\r", kMarker.size() + 1},
      {"a long line is read on as the next line", std::string(254, 'x') + "\r\n" + kMarker + "\r\n",
       254 + 2 + kMarker.size() + 2},
      {"empty input", "", std::nullopt},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(findPreambleEnd(bytesOf(c.input)), c.end) << c.what;
  }
}

TEST(PreambleTest, SearchNeverReadsBeyondFill) {
  // The rest of a marker lies in the buffer just after fill, where it must not count.
  const std::string text = kMarker + "\r\n";
  for (std::size_t fill = 0; fill < kMarker.size(); ++fill) {
    // first() only shortens the span; the rest of the marker stays in memory behind it, so a
    // search that ran past fill would give an end here instead of nullopt.
    EXPECT_EQ(findPreambleEnd(bytesOf(text).first(fill)), std::nullopt) << fill;
  }
}

}  // namespace
}  // namespace tranko
