// TeX output and input through the built program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;
using testing::exists;
using testing::readFile;
using testing::writeFile;

const std::string kData = TRANKO_TEST_DATA;

// The preamble is spelled out here, so a change to what the program writes fails these tests until
// this copy is changed as well. Its lines end in CR LF, and an empty line closes it.
const std::string kPreamble =
    "\\def\\softd{{\\leavevmode\\setbox1=\\hbox{d}%\r\n"
    "\\hbox to 1.05\\wd1{d\\kern-0.4ex{\\char039}\\hss}}}%tranko\r\n"
    "\\def\\softt{{\\leavevmode\\setbox1=\\hbox{t}%\r\n"
    "\\hbox to \\wd1{t\\kern-0.6ex{\\char039}\\hss}}}%tranko\r\n"
    "\\def\\softl{l\\kern-0.45ex\\raise0.1ex\\hbox{'}\\kern-0.10ex}%tranko\r\n"
    "\\def\\softL{L\\kern-0.8ex\\raise0.1ex\\hbox{'}\\kern0.1ex}%tranko\r\n"
    "% endofdefsfromtranko %\r\n"
    "\r\n";

using TeXE2E = testing::ToolTest;

TEST_F(TeXE2E, OutputStartsWithThePreamble) {
  EXPECT_EQ(convert("", {"-i2", "-o0"}), kPreamble);
  // Page 1 holds Č at 0x80 and ů at 0x96, so the three bytes become \v{C}, a plain a and
  // \accent23u, all after the preamble.
  EXPECT_EQ(convert(bytes({0x80, 'a', 0x96}), {"-i1", "-o0"}), kPreamble + "\\v{C}a\\accent23u");
}

TEST_F(TeXE2E, UnconvertibleBytesKeepTheResultUnderTheTemporaryName) {
  // 0xE6 is no letter this program can write in TeX. The same byte twice counts twice, hence the 2
  // in the message.
  writeFile(file("in"), bytes({'a', 0xE6, 0xE6}));
  writeFile(file("out"), "old");
  const auto result = tranko({"-i3", "-o0", "in", "out"});
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.output,
            "ERROR !! 2 input character(s) above 127 cannot be converted \r\n"
            "       to \\TeX sequences !!\r\n"
            "Converted file is saved in  TRANKO.#$-\r\n");
  // The old content shows that a failed run leaves an existing output file alone.
  EXPECT_EQ(readFile(file("out")), "old");
  EXPECT_EQ(readFile(file("TRANKO.#$-")), kPreamble + bytes({'a', 0xE6, 0xE6}));
}

TEST_F(TeXE2E, APreambleAtTheStartOfAnInputIsLeftOut) {
  const std::string tex = kPreamble + "\\v{C}ert\r\n";
  EXPECT_EQ(convert(tex, {"-i0", "-o0"}), kPreamble + "\\v{C}ert\r\n");  // exactly one preamble
  EXPECT_EQ(convert(tex, {"-i0", "-o1"}), bytes({0x80}) + "ert\r\n");
  // In a byte page too; with -n it is converted like any other text.
  const std::string page2 = kPreamble + bytes({0xAC});
  EXPECT_EQ(convert(page2, {"-i2", "-o3"}), bytes({0xC8}));
  // The definitions pass through unchanged here because a byte page does not decode macros; just
  // 0xAC turns into 0xC8.
  EXPECT_EQ(convert(page2, {"-i2", "-o3", "-n"}), kPreamble + bytes({0xC8}));
  // With -n the macro names in the definitions are decoded as letters.
  const std::string damaged = convert(tex, {"-i0", "-o1", "-n"});
  // \softd in the first definition is read as ď, which is 0x83 in page 1, so \def\softd{ starts
  // with \def, that byte and the brace.
  EXPECT_EQ(damaged.substr(0, 6), bytes({'\\', 'd', 'e', 'f', 0x83, '{'}));
}

// Plain TeX must typeset the output without an error or an undefined macro.
TEST_F(TeXE2E, OutputIsRealTeX) {
  if (std::system("pdftex --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftex is missing";
  const std::string tex = convert(readFile(kData + "/letters.iso-8859-2"), {"-i3", "-o0"});
  // Plain TeX needs \bye to finish the page and end the run; without it the job is aborted.
  writeFile(file("letters.tex"), tex + "\\bye\r\n");
  // pdftex writes its log and PDF into the current directory, so the command changes to the test
  // directory first.
  const std::string command =
      "cd '" + directory() + "' && pdftex -interaction=nonstopmode letters.tex >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string log = readFile(file("letters.log"));
  EXPECT_EQ(log.find("\n!"), std::string::npos) << log;
  EXPECT_EQ(log.find("Undefined control sequence"), std::string::npos) << log;
  EXPECT_TRUE(exists(file("letters.pdf")));
}

TEST_F(TeXE2E, AllLettersRoundTripThroughTeXForEveryBytePage) {
  writeFile(file("latin2"), readFile(kData + "/letters.iso-8859-2"));
  for (int page = 1; page <= 6; ++page) {
    const std::string p = std::to_string(page);
    // The first run produces the letters in the page under test, and the other two go to TeX and
    // back. ASSERT is needed because each later run reads the file of the one before.
    ASSERT_EQ(tranko({"-i3", "-o" + p, "latin2", "original"}).status, 0);
    ASSERT_EQ(tranko({"-i" + p, "-o0", "original", "tex"}).status, 0);
    ASSERT_EQ(tranko({"-i0", "-o" + p, "tex", "back"}).status, 0);
    EXPECT_EQ(readFile(file("back")), readFile(file("original"))) << "page " << page;
  }
}

TEST_F(TeXE2E, TeXToTeXNormalisesHandWrittenForms) {
  // The number after \accent may be decimal, octal with ' or hexadecimal with ", and '27 and "17
  // are both 23, the ring. Accent 20 is the caron, so it becomes \v{e}. A line end after \v counts
  // as a space, while \hbox and \^a form no letter and stay as typed.
  const std::string handWritten =
      "\\v C \\v\r\nC \\v{d} \\v{t}{} \\softl \\'{\\i}\\'\\i \\accent23u \\accent'27U "
      "\\accent\"17u \\accent 20 e \\^{o}\\\"{a} \\hbox  x \\^a";
  EXPECT_EQ(convert(handWritten, {"-i0"}),
            kPreamble +
                "\\v{C} \\v{C} \\softd{} \\softt{} \\softl{}\\'{\\i}\\'{\\i} \\accent23u "
                "\\accent23U \\accent23u \\v{e} \\^o\\\"a \\hbox  x \\^a");
}

// Where the first block ends must not change the result: each construct is
// placed across the end of the first 60000-byte block at every offset and
// compared with the same construct well inside a block.
TEST_F(TeXE2E, OutputDoesNotDependOnWhereABlockEnds) {
  const std::vector<std::string> constructs = {
      "\\v{C}",        "\\v  C",   "\\softd{}",      "\\accent23u", "\\accent'27u",
      "\\accent\"17U", "\\'{\\i}", "\\hbox  \r\n x", "\\v{x}{}",    "\\\\v{C}"};
  const std::string tail = " tail\r\n";
  for (const std::string& construct : constructs) {
    const std::string inside = convert("ab" + construct + tail, {"-i0", "-o1"});
    // Offset 0 puts the first character of the construct right behind the first 60000 bytes. At -1
    // its backslash is the last byte of the block and the rest comes with the next one.
    for (int offset = -130; offset <= 20; ++offset) {
      const std::size_t lead = static_cast<std::size_t>(60000 + offset);
      const std::string output =
          convert(std::string(lead - 2, 'x') + "ab" + construct + tail, {"-i0", "-o1"});
      ASSERT_EQ(output, std::string(lead - 2, 'x') + inside)
          << "construct " << construct << " at offset " << offset;
    }
  }
}

}  // namespace
}  // namespace tranko
