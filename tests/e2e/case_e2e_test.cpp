// Options u, l and a through the built program.
#include <gtest/gtest.h>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;

constexpr std::string_view kPreambleEnd = "% endofdefsfromtranko %\r\n\r\n";

using CaseE2E = testing::ToolTest;

// The text after the TeX preamble, or the whole output when it has none.
std::string withoutPreamble(const std::string& output) {
  const std::size_t preamble = output.find(kPreambleEnd);
  return preamble == std::string::npos ? output : output.substr(preamble + kPreambleEnd.size());
}

// žluťoučký kůň and ŽLUŤOUČKÝ KŮŇ in page 1.
const std::string kSmall =
    bytes({0x91, 'l', 'u', 0x9F, 'o', 'u', 0x87, 'k', 0x98, ' ', 'k', 0x96, 0xA4});
const std::string kCapital =
    bytes({0x92, 'L', 'U', 0x86, 'O', 'U', 0x80, 'K', 0x9D, ' ', 'K', 0xA6, 0xA5});

TEST_F(CaseE2E, OptionsOverPagesAndCombinations) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string expected;
    int status;
  };
  const std::vector<Case> cases = {
      {{"-i1", "-u"}, kSmall, kCapital, 0},
      {{"-i1", "-l"}, kCapital, kSmall, 0},
      {{"-i1", "-u", "-l"}, kSmall + kCapital, kSmall + kCapital, 0},  // they cancel
      {{"-i1", "-u", "-a"}, kSmall, "ZLUTOUCKY KUN", 0},
      {{"-i1", "-l", "-a"}, kCapital, "zlutoucky kun", 0},
      {{"-i3", "-a"}, bytes({'P', 0xF8, 0xED, 'l', 'i', 0xB9}), "Prilis", 0},
      {{"-i3", "-o0", "-u"}, bytes({'P', 0xF8, 0xED, 'l', 'i', 0xB9}), "P\\v{R}\\'ILI\\v{S}", 0},
      // Digits, punctuation and bytes outside the alphabet are left alone (and counted).
      {{"-i1", "-l"},
       bytes({'1', '.', ',', 0xAC, 0xF8, 0xFF}),
       bytes({'1', '.', ',', 0xAC, 0xF8, 0xFF}),
       5},
      // A page 1 byte 248 is outside the alphabet; the passes never see it.
      {{"-i1", "-u", "-a"}, bytes({0xF8}), bytes({0xF8}), 5},
      // In TeX input a raw 248 is taken as it stands, and the passes make it 183.
      {{"-i0", "-a"}, bytes({0xF8}), bytes({0xB7}), 0},
      {{"-i0", "-u"}, bytes({0xF8}), bytes({0xB7}), 0},
      {{"-i0", "-l"}, bytes({0xF8}), bytes({0xB7}), 0},
      {{"-i0", "-u", "-l"}, bytes({0xF8}), bytes({0xF8}), 0},
      {{"-i0", "-u", "-l", "-a"}, bytes({0xF8}), bytes({0xB7}), 0},
      {{"-i0"}, bytes({0xF8}), bytes({0xF8}), 0},
      // TeX input: the accent commands are letters, raw 128 to 171 too.
      {{"-i0", "-u"}, "\\v{z}lu\\softt{}ou\\v{c}k\\'y", "\\v{Z}LU\\v{T}OU\\v{C}K\\'Y", 0},
      {{"-i0", "-o1", "-u", "-a"}, "\\v{z}" + bytes({0x87}), "ZC", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutPreamble(convert(c.input, c.args, c.status)), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace tranko
