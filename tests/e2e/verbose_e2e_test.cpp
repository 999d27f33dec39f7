// -v through the built program: a line for every kind of problem after the
// run's own lines, positions across line ends and the block end, and
// everything else as it is without -v; in an archive run the lines of each
// file after its own, and the same in its report record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// LaTeX source with commands of the letters and of characters il2 lacks.
const std::string kLatexSource = utf8(u8"x \\'i\r\n  \\quotedblbase{}y\\texteuro{} \\'{i}中\n");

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
      {"-i:tex -o:latex", "\\v c\xC3\xA9\n",
       "Lacking in the output page: byte 0xC3, byte 0xA9; first at line 1, column 5\r\n"},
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
      // From LaTeX a character is at its command in the source; into LaTeX
      // a character without a command is one the page lacks.
      {"-i:latex -o:il2", kLatexSource,
       utf8(u8"Lacking in the output page: „ U+201E, € U+20AC, 中 U+4E2D; first at line 2, "
            u8"column 3\r\n")},
      {"-i:latex -o:latex -t", kLatexSource,
       utf8(u8"Written as the nearest the page has: 中 U+4E2D; first at line 2, column 36\r\n")},
      {"-i:utf8 -o:latex", utf8(u8"Ø\n„中\xFF"),
       utf8(u8"Lacking in the output page: 中 U+4E2D; first at line 2, column 2\r\n"
            u8"Malformed UTF-8: byte 0xFF; first at line 2, column 3\r\n")},
      {"-i:kam -o:latex", "x\n\xA0\xB0",
       utf8(u8"Lacking in the output page: ░ byte 0xB0; first at line 2, column 2\r\n")},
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

// Each file with counts has its line, an unchanged one too, and its problem
// lines after it; the report's lists say the same, as Python's json reads them.
TEST_F(VerboseE2E, InAnArchiveRunEachFilesLinesFollowIt) {
  struct Run {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::string lines;   // after the summary
    std::string parsed;  // the report as the script below prints it
  };
  const std::vector<Run> runs = {
      {{"-i:kam", "-o:latex"},
       {{"a.txt", "\x87\xA0p\n"}, {"b.txt", "x\n\xA0\xB0\xB1\n"}, {"c.txt", "plain\n"}},
       utf8(u8"tree/b.txt: failed: 2 character(s) the output page cannot hold; left as it was\r\n"
            u8"  Lacking in the output page: ░ byte 0xB0, ▒ byte 0xB1; first at line 2, column "
            u8"2\r\n"),
       "tree/a.txt converted\n"
       "tree/b.txt failed unconvertible 2 2:2 176/9617 177/9618\n"
       "tree/c.txt unchanged\n"},
      {{"-i:latex", "-o:utf8", "-j2"},
       {{"a.tex", "\\'i\n"}, {"b.tex", "ok\n\xFF\n"}, {"c.tex", "\\v c\xFF\n"}},
       "tree/b.tex: unchanged: 1 non-alphabet character(s) passed through unchanged\r\n"
       "  Malformed UTF-8: byte 0xFF; first at line 2, column 1\r\n"
       "tree/c.tex: converted: 1 non-alphabet character(s) passed through unchanged\r\n"
       "  Malformed UTF-8: byte 0xFF; first at line 1, column 5\r\n",
       "tree/a.tex converted\n"
       "tree/b.tex unchanged malformed 1 2:1 255/\n"
       "tree/c.tex converted malformed 1 1:5 255/\n"},
  };
  // Each record's problems in a line: kind, count, line:column and each
  // character as byte/code point; the text of a code point is checked.
  const std::string script =
      "import json, sys\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    record = json.loads(line)\n"
      "    words = [record['path'], record['outcome']]\n"
      "    for problem in record['problems']:\n"
      "        words += [problem['kind'], str(problem['count']),\n"
      "                  '%d:%d' % (problem['line'], problem['column'])]\n"
      "        for c in problem['characters']:\n"
      "            if 'code_point' in c: assert c['text'] == chr(c['code_point'])\n"
      "            words.append('%s/%s' % (c.get('byte', ''), c.get('code_point', '')))\n"
      "        assert problem['more'] is False\n"
      "    print(' '.join(words))\n";
  const bool python = ::access("/usr/bin/python3", X_OK) == 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.args.front());
    renewDirectory();
    std::filesystem::create_directory(file("tree"));
    for (const auto& [name, text] : run.files) writeFile(file("tree/" + name), text);
    std::vector<std::string> args = run.args;
    args.insert(args.end(), {"--output-dir=out", "-r", "tree", "--report=report.jsonl"});
    const testing::ToolResult plain = tranko(args);
    EXPECT_EQ(readFile(file("report.jsonl")).find("\"problems\""), std::string::npos);
    args.insert(args.begin(), "-v");
    const testing::ToolResult verbose = tranko(args);
    EXPECT_EQ(verbose.status, plain.status);
    const std::string summary = plain.output.substr(0, plain.output.find("\r\n") + 2);
    EXPECT_EQ(verbose.output, summary + run.lines);
    if (!python) continue;
    writeFile(file("parse.py"), script);
    const std::string command =
        "cd '" + directory() + "' && /usr/bin/python3 parse.py report.jsonl > parsed.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(file("report.jsonl"));
    EXPECT_EQ(readFile(file("parsed.txt")), run.parsed) << readFile(file("report.jsonl"));
  }
  if (!python) GTEST_SKIP() << "/usr/bin/python3 is missing: the report was not parsed";
}

}  // namespace
}  // namespace tranko
