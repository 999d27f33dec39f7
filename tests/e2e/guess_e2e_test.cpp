// Guessing the input page: --guess over files and standard input, and
// -i:auto, which converts with the page it guessed or stops before it
// creates anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/usage.h"
#include "support/tool_test.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

using testing::exists;
using testing::readFile;
using testing::ToolOptions;
using testing::writeFile;

const std::string kArchive = std::string(TRANKO_SOURCE_DIR) + "/examples/archive/";
const std::string kMixedReason =
    "Cannot guess the page of in: its parts are in different pages; give the page with -i.\r\n";

class GuessE2E : public testing::ToolTest {
 protected:
  // The UTF-8 text in the page, by tranko itself; TeX without its preamble,
  // as a hand-written TeX file has none.
  std::string inPage(const std::string& utf8, const std::string& page) {
    writeFile(file("source"), utf8);
    const testing::ToolResult result = tranko({"-i:utf8", "-o:" + page, "source", "-"});
    EXPECT_EQ(result.status, 0) << page;
    if (page == "tex") return result.output.substr(kPreamble.size());
    return result.output;
  }
  std::string czech() { return readFile(kArchive + "poznamky.txt"); }
  std::string slovak() {
    writeFile(file("slovak"), readFile(kArchive + "list.txt"));
    return tranko({"-i:il2", "-o:utf8", "slovak", "-"}).output;
  }
};

const std::vector<std::string> kPages = {"tex",    "kam",  "pc2",    "il2",   "koi8",
                                         "pc2alt", "cork", "cp1250", "macce", "utf8"};

TEST_F(GuessE2E, EveryPageIsNamedAndConvertedFromCzechAndSlovakText) {
  for (const std::string& text : {czech(), slovak()}) {
    for (const std::string& page : kPages) {
      SCOPED_TRACE(page);
      writeFile(file("in"), inPage(text, page));
      const testing::ToolResult guessed = tranko({"--guess", "in"});
      EXPECT_EQ(guessed.status, 0);
      EXPECT_EQ(guessed.output, "in: " + page + "\r\n");

      const testing::ToolResult converted = tranko({"-i:auto", "-o:utf8", "in", "out"});
      EXPECT_EQ(converted.status, 0);
      EXPECT_EQ(converted.output, "Input page: " + page + " (guessed)\r\n");
      EXPECT_EQ(readFile(file("out")), text);
    }
  }
}

TEST_F(GuessE2E, FilesWithoutAPageOfTheirOwn) {
  const std::string pc2 = inPage(czech(), "pc2");
  const std::string mixed = pc2 + slovak();
  std::string latex;  // ASCII with backslashes, longer than what the guess reads
  while (latex.size() < 70000) latex += "\\section{Intro} Some text \\emph{x}, C:\\temp.\n";
  struct Row {
    std::string name;
    std::string content;
    std::string guess;
    int guessStatus;
    int autoStatus;
    std::string autoMessage;
  };
  const std::vector<Row> rows = {
      {"ascii", "Plain ASCII text, in any page alike.\n", "ascii", 0, 0,
       "Input page: ascii (guessed), read as utf8\r\n"},
      {"empty", "", "ascii", 0, 0, "Input page: ascii (guessed), read as utf8\r\n"},
      {"long", latex, "ascii", 0, 0, "Input page: ascii (guessed), read as utf8\r\n"},
      {"preamble", std::string(kPreamble) + "plain text\n", "tex", 0, 0,
       "Input page: tex (guessed)\r\n"},
      {"mixed", mixed, "mixed", 5, 2, kMixedReason},
      {"too little", "ahoj \xE9 svete\n", "unknown", 5, 2,
       "Cannot guess the page of in: too little evidence; give the page with -i.\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    renewDirectory();
    writeFile(file("in"), row.content);
    writeFile(file("out"), "old target");
    const testing::ToolResult guessed = tranko({"--guess", "in"});
    EXPECT_EQ(guessed.status, row.guessStatus);
    EXPECT_EQ(guessed.output, "in: " + row.guess + "\r\n");

    const testing::ToolResult converted = tranko({"-i:auto", "-o:utf8", "in", "out"});
    EXPECT_EQ(converted.status, row.autoStatus);
    if (row.autoStatus == 0) {
      EXPECT_EQ(converted.output, row.autoMessage);
    } else {
      // Stopped before anything was created: no temporary file, the target as it was.
      EXPECT_EQ(converted.output, row.autoMessage);
      EXPECT_FALSE(exists(file("TRANKO.#$-")));
      EXPECT_EQ(readFile(file("out")), "old target");
    }
  }
}

TEST_F(GuessE2E, TheHighestStatusOfAllFilesWinsAndEveryFileGetsItsLine) {
  writeFile(file("good"), inPage(czech(), "il2"));
  writeFile(file("short"), "ahoj \xE9 svete\n");
  mkdir(file("folder").c_str(), 0755);
  testing::ToolResult result = tranko({"--guess", "good", "missing", "short"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.output,
            "good: il2\r\n"
            "Cannot open input file missing: No such file or directory\r\n"
            "short: unknown\r\n");
  result = tranko({"--guess", "missing", "folder", "good"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.output,
            "Cannot open input file missing: No such file or directory\r\n"
            "Cannot open input file folder: Is a directory\r\n"
            "good: il2\r\n");
}

TEST_F(GuessE2E, StandardInputIsGuessedAsTheSameBytesInAFile) {
  const std::string text = czech();
  const std::string cp1250 = inPage(text, "cp1250");
  ToolOptions options;
  options.input = cp1250;
  options.inputPiece = 7;
  testing::ToolResult result = tranko({"--guess", "-"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "-: cp1250\r\n");

  // Into standard output the message keeps out of the text.
  result = tranko({"-i:auto", "-o:utf8", "-", "-"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, text);
  EXPECT_EQ(result.errors, "Input page: cp1250 (guessed)\r\n");
}

TEST_F(GuessE2E, CommandLinesOfTheGuess) {
  writeFile(file("in"), inPage(czech(), "kam"));
  // The output page follows the guessed one when it is not given.
  testing::ToolResult result = tranko({"-iAUTO", "in", "out"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(file("out")), readFile(file("in")));
  // Only the input page can be guessed.
  result = tranko({"-i:kam", "-o:auto", "in", "out"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output, usageScreen());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--guess"}, {"--guess", "-i2", "in"}}) {
    result = tranko(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, usageScreen());
  }
  result = tranko({"--help"});
  EXPECT_NE(result.output.find("--guess"), std::string::npos);
  EXPECT_NE(result.output.find("auto"), std::string::npos);
}

TEST_F(GuessE2E, TheShippedArchiveIsSurveyed) {
  const testing::ToolResult result =
      tranko({"--guess", kArchive + "dopis.txt", kArchive + "list.txt", kArchive + "poznamky.txt",
              kArchive + "readme.txt", kArchive + "zapis.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kArchive + "dopis.txt: kam\r\n" + kArchive + "list.txt: il2\r\n" +
                               kArchive + "poznamky.txt: utf8\r\n" + kArchive +
                               "readme.txt: ascii\r\n" + kArchive + "zapis.txt: cp1250\r\n");
}

}  // namespace
}  // namespace tranko
