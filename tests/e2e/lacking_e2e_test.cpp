// Characters the output page lacks (-t, --fill) and line ends (--eol)
// through the built program: the result, the status, the messages, what the
// command line refuses, and archive runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/usage.h"
#include "support/tool_test.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

using testing::argsOf;
using testing::utf8;

using testing::readFile;
using testing::writeFile;

using LackingE2E = testing::ToolTest;

// The counts expected below follow from its eight characters outside ASCII: il2 has ł, ę, č and ő
// but lacks „, “, – and …, while kam has č alone.
const std::string kSample = utf8(u8"Wałęsa „čte“ – Erdős…\n");

TEST_F(LackingE2E, ResultsStatusesAndMessages) {
  struct Case {
    std::string args;
    std::string input;
    std::string output;
    // 5 when characters were replaced, 6 when a byte would read back as a letter it was not, 0
    // when neither happens.
    int status;
    std::string message;
  };
  // Counts the characters replaced, not the bytes written: „ becomes two commas and … three
  // periods, yet each adds one.
  const std::string nearest = "Warning: 4 character(s) written as the nearest the page has.\r\n";
  // An empty fill text drops the character, so the two spaces around the lost dash stay side by
  // side. With both options the nearest form is tried first: ł becomes l, and 中, which has none,
  // becomes [?], each under its own count. Upper case applies to the letters the page has, so č
  // (0x87) comes out as 0x80.
  const std::vector<Case> cases = {
      {"-i:utf8 -o:il2 -t", kSample, "Wa\xB3\xEAsa ,,\xE8te\" - Erd\xF5s...\n", 5, nearest},
      {"-i:utf8 -o:il2 --translit", kSample, "Wa\xB3\xEAsa ,,\xE8te\" - Erd\xF5s...\n", 5, nearest},
      {"-i:utf8 -o:kam --fill=", kSample, "Wasa \x87te  Erds\n", 5,
       "Warning: 7 character(s) written as the fill text.\r\n"},
      {"-i:utf8 -o:kam --fill=? -u", kSample, "WA??SA ?\x80TE? ? ERD?S?\n", 5,
       "Warning: 7 character(s) written as the fill text.\r\n"},
      {"-i:utf8 -o:kam -t --fill=[?]", utf8(u8"ł中\n"), "l[?]\n", 5,
       "Warning: 1 character(s) written as the nearest the page has.\r\n"
       "Warning: 1 character(s) written as the fill text.\r\n"},
      // A byte page's bytes pass between byte pages as always; a byte that
      // looks like a letter is still an error.
      {"-i:il2 -o:cp1250 -t", "\xE8\xA9\n", "\xE8\x8A\n", 0, ""},
      {"-i:kam -o:il2 -t", "\xAE\n", "\xAE\n", 6,
       "Warning: 1 non-alphabet character(s) in input file.\r\n"
       "        (They are unchanged.)\r\n"
       "ERROR !! 1 input non-alphabet character(s) will look like some \r\n"
       "       alphabet character(s) in the output file !!!\r\n"
       "       (Reverse conversion doesn't give the original.)\r\n"
       "Converted file went to standard output.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    writeFile(file("in"), c.input);
    std::vector<std::string> args = argsOf(c.args);
    // With the result on standard output the messages go to standard error, so the two can be
    // compared separately.
    args.insert(args.end(), {"in", "-"});
    const testing::ToolResult result = tranko(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.message);
  }
}

TEST_F(LackingE2E, TheResultTakesItsName) {
  writeFile(file("in"), kSample);
  const testing::ToolResult result = tranko({"-i:utf8", "-o:tex", "-t", "in", "out"});
  EXPECT_EQ(result.status, 5);
  // The TeX page has no form for ł and ę either, so they become l and e, while č and ő are written
  // as commands.
  EXPECT_EQ(readFile(file("out")), std::string(kPreamble) + "Walesa ,,\\v{c}te\" - Erd\\\"os...\n");
}

TEST_F(LackingE2E, TheUsageScreenForWrongValues) {
  writeFile(file("in"), "text\n");
  // Outside ASCII, control characters, a missing value and 13 characters are refused as fill text.
  // An empty --fill= is valid, as used above, but an empty --eol= is not, and its words must be in
  // lower case.
  for (const char* wrong : {"--fill=\xC3\xA9", "--fill=a\tb", "--fill=\x7F", "--fill",
                            "--fill=0123456789abc", "--eol=", "--eol=dos", "--eol=LF", "--eol"}) {
    const testing::ToolResult result = tranko({"-i:utf8", "-o:il2", wrong, "in", "out"});
    EXPECT_EQ(result.status, 1) << wrong;
    EXPECT_EQ(result.output, usageScreen()) << wrong;
  }
}

TEST_F(LackingE2E, LineEnds) {
  struct Case {
    std::string args;
    std::string input;
    std::string output;
  };
  // The preamble without its CRs serves both as the output expected for --eol=lf and as the start
  // of a TeX input.
  const std::string preambleLf = [] {
    std::string text;
    for (const char c : kPreamble) {
      if (c != '\r') text += c;
    }
    return text;
  }();
  // LF, CR and CRLF each count as one line end: in the second input CRLF, CR, CRLF and LF give
  // four. A last line without an end gets none, and without --eol the ends stay as they were.
  const std::vector<Case> cases = {
      {"-i:il2 -o:il2 --eol=crlf", "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
      {"-i:il2 -o:utf8 --eol=lf", "\xE8\r\n\r\r\n\n", utf8(u8"č\n\n\n\n")},
      {"-i:il2 -o:kam --eol=cr", "a\r\nb\n", "a\rb\r"},
      {"-i:il2 -o:tex --eol=lf", "\xE8\r\n", preambleLf + "\\v{c}\n"},
      // A preamble saved with LF line ends is found and taken off.
      {"-i:tex -o:il2", preambleLf + "\\v{c}\n", "\xE8\n"},
      {"-i:tex -o:il2 --eol=cr", preambleLf + "\\v{c}\n", "\xE8\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    writeFile(file("in"), c.input);
    std::vector<std::string> args = argsOf(c.args);
    args.insert(args.end(), {"in", "-"});
    const testing::ToolResult result = tranko(args);
    // Changing line ends is no loss, so it gives neither a warning nor status 5.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
  }
}

TEST_F(LackingE2E, ArchiveRunsTakeTheOptions) {
  std::filesystem::create_directory(file("tree"));
  writeFile(file("tree/a.txt"), kSample);
  const testing::ToolResult result =
      tranko({"-i:utf8", "-o:il2", "-t", "--eol=crlf", "-q", "-r", "--output-dir=out", "tree"});
  // The status of the one replaced file becomes that of the whole run.
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(readFile(file("out/tree/a.txt")), "Wa\xB3\xEAsa ,,\xE8te\" - Erd\xF5s...\r\n");
  // The warning must appear even with -q; only this part is searched for, so text around it may
  // differ.
  EXPECT_NE(result.output.find("4 character(s) written as the nearest the page has"),
            std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace tranko
