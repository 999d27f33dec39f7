// -v through the built program: a line for every kind of problem after the
// run's own lines, positions across line ends and the block end, and
// everything else as it is without -v.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/tool_test.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

using testing::argsOf;
using testing::utf8;

using testing::readFile;
using testing::writeFile;

using VerboseE2E = testing::ToolTest;

TEST_F(VerboseE2E, ALineForEveryKindAfterTheRunsOwnLines) {
  struct Case {
    std::string args;
    std::string input;
    std::string lines;  // what -v adds at the end of the messages
  };
  const std::string padding(60000 - 3, 'a');
  const std::string preambleLines = std::to_string(1 + std::ranges::count(kPreamble, '\n'));
  const std::vector<Case> cases = {
      {"-i:kam -o:il2", "x\n\xAE\xAE\xAF\n",
       "Non-alphabet characters: \xC2\xAB byte 0xAE, \xC2\xBB byte 0xAF; first at line 2, column "
       "1\r\n"
       "Looking like letters of the output page: \xC2\xAB byte 0xAE; first at line 2, column "
       "1\r\n"},
      {"-i:utf8 -o:il2", utf8(u8"Ørsted „čte“\n"),
       utf8(u8"Lacking in the output page: Ø U+00D8, „ U+201E, “ U+201C; first at line 1, "
            u8"column 1\r\n")},
      {"-i:utf8 -o:kam -t --fill=#", utf8(u8"ł中\r\nł…\n"),
       utf8(u8"Written as the nearest the page has: ł U+0142, … U+2026; first at line 1, column "
            u8"1\r\n"
            u8"Written as the fill text: 中 U+4E2D; first at line 1, column 2\r\n")},
      // More than five distinct characters; a control character by its code alone.
      {"-i:utf8 -o:il2 --fill=", utf8(u8"–\u200E—…€™™\n"),
       "Written as the fill text: \xE2\x80\x93 U+2013, U+200E, \xE2\x80\x94 U+2014, "
       "\xE2\x80\xA6 U+2026, \xE2\x82\xAC U+20AC, ...; first at line 1, column 1\r\n"},
      {"-i:utf8 -o:utf8", "a\r\xC3(\xFF\xC3\n",
       "Malformed UTF-8: byte 0xC3, byte 0xFF; first at line 2, column 1\r\n"},
      // Into TeX a malformed byte cannot be written: it is named as malformed.
      {"-i:utf8 -o:tex", "\xF0\x9F\x98\x80 \xE9\n",
       utf8(u8"Lacking in the output page: 😀 U+1F600; first at line 1, column 1\r\n"
            u8"Malformed UTF-8: byte 0xE9; first at line 1, column 3\r\n")},
      // TeX input counts the characters of its source; its preamble has lines too.
      {"-i:tex -o:utf8", "\\v{c}\r\n\\v c\xE8\xE8\n",
       "Lacking in the output page: byte 0xE8; first at line 2, column 5\r\n"},
      {"-i:tex -o:utf8", std::string(kPreamble) + "x\xE8",
       "Lacking in the output page: byte 0xE8; first at line " + preambleLines + ", column 2\r\n"},
      // A byte order mark is no character.
      {"-i:utf8 -o:il2", "\xEF\xBB\xBFx\xE2\x80\x93\n",
       "Lacking in the output page: \xE2\x80\x93 U+2013; first at line 1, column 2\r\n"},
      // A CR LF cut by the block end is one line end; the block end moves nothing.
      {"-i:il2 -o:kam", padding + "ab\r\n\xA4",
       "Non-alphabet characters: \xC2\xA4 byte 0xA4; first at line 2, column 1\r\n"
       "Looking like letters of the output page: \xC2\xA4 byte 0xA4; first at line 2, column "
       "1\r\n"},
      {"-i:utf8 -o:kam", padding + utf8(u8"ab…"),
       "Lacking in the output page: \xE2\x80\xA6 U+2026; first at line 1, column 60000\r\n"},
      {"-i:il2 -o:cp1250", "\xE8\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " " + c.input.substr(0, 20));
    writeFile(file("in"), c.input);
    std::vector<std::string> args = argsOf(c.args);
    args.insert(args.end(), {"in", "-"});
    const testing::ToolResult plain = tranko(args);
    args.insert(args.begin(), "-v");
    const testing::ToolResult verbose = tranko(args);
    EXPECT_EQ(verbose.status, plain.status);
    EXPECT_EQ(verbose.output, plain.output);
    EXPECT_EQ(verbose.errors, plain.errors + c.lines);
  }
}

TEST_F(VerboseE2E, AfterTheLinesOfAResultKeptAside) {
  writeFile(file("in"), utf8(u8"a\n\n  „b\n"));
  const testing::ToolResult result = tranko({"--verbose", "-i:utf8", "-o:kam", "in", "out"});
  EXPECT_EQ(result.status, 6);
  EXPECT_TRUE(result.output.ends_with(
      "Converted file is saved in  TRANKO.#$-\r\n"
      "Lacking in the output page: \xE2\x80\x9E U+201E; first at line 3, column 3\r\n"))
      << result.output;
  EXPECT_FALSE(std::filesystem::exists(file("out")));
}

}  // namespace
}  // namespace tranko
