/*
 * Feeds UTF-8 text to writeLatex and checks the LaTeX it gives and the counts it returns. The
 * helper write() calls it until the input is used up, joining the pieces of text and adding the
 * counts, so both tests compare one whole result wherever the flushes fell.
 */
#include "tex/latex_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tranko {
namespace {

struct Written {
  std::string text;
  CharacterCounts counts;
};

// The whole text, written in as many calls as the flush asks.
Written write(std::u8string_view input, const LackingRule& rule = {}, std::size_t flushAt = 1000) {
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(input.data()),
                                          input.size());
  // One output may still go past the flush limit, so the buffer has room for the longest beyond
  // it; the loop holds each call to that bound.
  std::vector<std::uint8_t> out(flushAt + kLongestLatexOutput);
  Written written;
  for (std::span<const std::uint8_t> rest = all; !rest.empty();) {
    const LatexWritten call = writeLatex(rest, rule, out, flushAt);
    EXPECT_LE(call.produced, flushAt + kLongestLatexOutput);
    written.text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(call.produced));
    written.counts += call.counts;
    // A call must consume at least one byte, even with a flushAt of 0, or this loop would never
    // end.
    rest = rest.subspan(call.consumed);
  }
  return written;
}

TEST(LatexWriterTest, CharactersWithoutACommandAsTheRuleSays) {
  LackingRule nearest{.nearest = true};
  LackingRule fill{.fill = true, .fillText = sequenceOf("<>")};
  struct Case {
    std::u8string_view input;
    LackingRule rule;
    std::string output;
    CharacterCounts counts;
  };
  // The counts are of characters read, not of bytes written: ŉ gives two bytes but counts once, so
  // together with 中 the total is 2.
  const std::vector<Case> cases = {
      {u8"a\\{č}$", {}, "a\\{\\v{c}}$", {}},
      {u8"x中y", {}, "x中y", {.unconvertible = 1}},
      {u8"x中y", nearest, "x?y", {.transliterated = 1}},
      {u8"x中y", fill, "x<>y", {.filled = 1}},
      {u8"ŉ中", nearest, "'n?", {.transliterated = 2}},
      {u8"e\u0301", nearest, "e", {.transliterated = 1}},  // a mark without a command goes
      {u8"a\xFF\xC3", {}, "a\xFF\xC3", {}},  // bytes that are no UTF-8 pass, counted already
  };
  for (const Case& c : cases) {
    const Written written = write(c.input, c.rule);
    EXPECT_EQ(written.text, c.output);
    EXPECT_EQ(written.counts, c.counts) << written.text;
  }
}

TEST(LatexWriterTest, EveryFlushGivesTheSameText) {
  const std::u8string_view text = u8"Příliš „žluťoučký“ kůň… Wałęsa Straße € and some ASCII";
  const std::string whole = write(text).text;
  for (std::size_t flushAt = 0; flushAt < 40; ++flushAt) {
    EXPECT_EQ(write(text, {}, flushAt).text, whole) << flushAt;
  }
}

}  // namespace
}  // namespace tranko
