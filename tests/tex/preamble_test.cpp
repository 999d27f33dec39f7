#include "tex/preamble.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/block_fixture.h"

namespace tranko {
namespace {

using testing::BlockFixture;

const std::string kMarker = "% endofdefsfromtranko %";

TEST(PreambleTest, IsWrittenUnchangedThroughTheEncoder) {
  BlockFixture run(2, 0);
  ASSERT_TRUE(writePreamble(run.state, run.settings));
  EXPECT_EQ(run.written().size(), 348u);
  EXPECT_EQ(run.written(), std::string(kPreamble));
  EXPECT_EQ(run.state.unconvertibleCount, 0u);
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
      {"line feeds alone do not end lines", "a\n" + kMarker + "\n", std::nullopt},
      {"marker at the very end", kMarker, kMarker.size()},
      {"marker and a lone carriage return", kMarker + "\r", kMarker.size() + 1},
      {"a long line is read on as the next line", std::string(254, 'x') + "\r\n" + kMarker + "\r\n",
       254 + 2 + kMarker.size() + 2},
      {"empty input", "", std::nullopt},
  };
  for (const SearchCase& c : cases) {
    BlockFixture run(0, 0);
    run.setInput(c.input);
    EXPECT_EQ(findPreambleEnd(run.state), c.end) << c.what;
  }
}

TEST(PreambleTest, SearchNeverReadsBeyondFill) {
  // The rest of a marker lies in the buffer just after fill, where it must not count.
  BlockFixture run(0, 0);
  const std::string text = kMarker + "\r\n";
  std::memcpy(run.state.input.get(), text.data(), text.size());
  for (std::size_t fill = 0; fill < kMarker.size(); ++fill) {
    run.state.fill = fill;
    EXPECT_EQ(findPreambleEnd(run.state), std::nullopt) << fill;
  }
}

}  // namespace
}  // namespace tranko
