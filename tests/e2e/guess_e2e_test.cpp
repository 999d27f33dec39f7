// Guessing the input page: --guess over files and standard input, and
// -i:auto, which converts with the page it guessed or stops before it
// creates anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <random>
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

// Absolute, because the tool is given bare names such as "in" for files of the test directory,
// while these samples lie in the source tree. The closing slash lets a file name be appended
// directly.
const std::string kArchive = std::string(TRANKO_SOURCE_DIR) + "/examples/archive/";
// The reasons quote the input name, so a test that compares them must call its input "in". They
// end in CRLF, while the verdict lines of --guess end in a bare newline.
const std::string kMixedReason =
    "Cannot guess the page of in: its parts are in different pages; give the page with -i.\r\n";
const std::string kUnknownReason =
    "Cannot guess the page of in: too little evidence; give the page with -i.\r\n";
const std::string kBinaryReason =
    "Cannot guess the page of in: it is not text; give the page with -i.\r\n";
// A fixed start gives the generator the same sequence in each run, so a failure on generated bytes
// can be repeated.
constexpr unsigned kRandomStart = 21;

// The helpers work through files of the test directory: inPage() overwrites "source" and slovak()
// overwrites "slovak". A test that wants to keep a file across a call to them must name it
// otherwise.
class GuessE2E : public testing::ToolTest {
 protected:
  // The UTF-8 text in the page, by tranko itself; TeX without its preamble,
  // as a hand-written TeX file has none.
  std::string inPage(const std::string& utf8, const std::string& page) {
    // The target "-" brings the converted text back in result.output, and messages of such a run
    // go to result.errors, so they cannot mix with the text.
    writeFile(file("source"), utf8);
    const testing::ToolResult result = tranko({"-i:utf8", "-o:" + page, "source", "-"});
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_EQ(result.status, 0) << page;
    // Relies on the output starting with the preamble. If it is shorter than that, substr throws
    // std::out_of_range and the test ends there.
    if (page == "tex") return result.output.substr(kPreamble.size());
    return result.output;
  }
  std::string czech() { return readFile(kArchive + "poznamky.txt"); }
  // list.txt is kept in il2, so it goes through the tool to become UTF-8, while czech() can return
  // its sample as read. Both thus give UTF-8, which inPage() expects.
  std::string slovak() {
    writeFile(file("slovak"), readFile(kArchive + "list.txt"));
    return tranko({"-i:il2", "-o:utf8", "slovak", "-"}).output;
  }
};

// Each name serves twice, as the argument of -i or -o and as the word --guess prints, so it has to
// be spelled exactly as the tool prints it.
const std::vector<std::string> kPages = {"tex",    "kam",  "pc2",    "il2",   "koi8",
                                         "pc2alt", "cork", "cp1250", "macce", "utf8"};

TEST_F(GuessE2E, EveryPageIsNamedAndConvertedFromCzechAndSlovakText) {
  // Two texts in ten pages make twenty rounds. The directory is not renewed between them; "in" and
  // "out" are simply written over.
  for (const std::string& text : {czech(), slovak()}) {
    for (const std::string& page : kPages) {
      SCOPED_TRACE(page);
      writeFile(file("in"), inPage(text, page));
      const testing::ToolResult guessed = tranko({"--guess", "in"});
      EXPECT_EQ(guessed.status, 0);
      EXPECT_EQ(guessed.output, "in: " + page + "\n");

      const testing::ToolResult converted = tranko({"-i:auto", "-o:utf8", "in", "out"});
      EXPECT_EQ(converted.status, 0);
      EXPECT_EQ(converted.output, "Input page: " + page + " (guessed)\r\n");
      // A full round trip, UTF-8 to the page and back, compared byte for byte. It holds only while
      // the sample texts keep to characters that all the listed pages can carry.
      EXPECT_EQ(readFile(file("out")), text);
    }
  }
}

TEST_F(GuessE2E, FilesWithoutAPageOfTheirOwn) {
  const std::string pc2 = inPage(czech(), "pc2");
  // Page 2 bytes followed by UTF-8, so no single page reads the whole.
  const std::string mixed = pc2 + slovak();
  // A line has 45 bytes, so the loop stops after 1556 lines at 70020 bytes. The commands carry no
  // accents, hence the expected verdict is ascii and not tex.
  std::string latex;  // ASCII with backslashes, longer than what the guess reads
  while (latex.size() < 70000) latex += "\\section{Intro} Some text \\emph{x}, C:\\temp.\n";
  struct Row {
    std::string name;
    std::string content;
    std::string guess;
    // The two modes report the same verdict differently: where no page is named, --guess ends with
    // 5 and -i:auto with 2. Where one is named, or the text is ascii, both give 0.
    int guessStatus;
    int autoStatus;
    std::string autoMessage;
  };
  // Pure ASCII, the empty file included, is a success: -i:auto reads it as utf8 and says so. The
  // preamble row has no accent command, so the preamble alone must name tex.
  const std::vector<Row> rows = {
      {"ascii", "Plain ASCII text, in any page alike.\n", "ascii", 0, 0,
       "Input page: ascii (guessed), read as utf8\r\n"},
      {"empty", "", "ascii", 0, 0, "Input page: ascii (guessed), read as utf8\r\n"},
      {"long", latex, "ascii", 0, 0, "Input page: ascii (guessed), read as utf8\r\n"},
      {"preamble", std::string(kPreamble) + "plain text\n", "tex", 0, 0,
       "Input page: tex (guessed)\r\n"},
      {"mixed", mixed, "mixed", 5, 2, kMixedReason},
      {"too little", "ahoj \xE9 svete\n", "unknown", 5, 2, kUnknownReason},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows already hold their content as strings, so nothing written while building them is
    // needed after this.
    renewDirectory();
    writeFile(file("in"), row.content);
    // A target that exists beforehand shows whether a stopped run left it alone; a missing one
    // could not.
    writeFile(file("out"), "old target");
    const testing::ToolResult guessed = tranko({"--guess", "in"});
    EXPECT_EQ(guessed.status, row.guessStatus);
    EXPECT_EQ(guessed.output, "in: " + row.guess + "\n");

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

// What the guess cannot name stops -i:auto with status 2 and one line, before
// anything is created; --guess names the verdict, status 5.
TEST_F(GuessE2E, NoTextMalformedUtf8AndForeignTextGetNoPage) {
  const std::string windows = inPage("mohly být všechny vysvětlené věci\n", "cp1250");
  const std::string utf8 = "Vim je velmi výkonný editor, který umí všechno.\n";
  const std::string text = czech();
  // Moves from the half to the next space, so the byte inserted there does not split a two-byte
  // letter. 0xC4 opens a two-byte sequence and the space after it cannot continue one, which makes
  // exactly that spot malformed.
  const std::size_t middle = text.find(' ', text.size() / 2);
  std::mt19937 random(kRandomStart);
  std::string high(128, '\0');  // every byte above 127 once
  // Counts from 0x80 to 0xFF, which fills the 128 places exactly.
  std::iota(high.begin(), high.end(), '\x80');
  std::shuffle(high.begin(), high.end(), random);
  std::string noise;
  // Takes the low eight bits of each draw, so control characters turn up too, unlike in the high
  // bytes above; hence binary here and unknown there. The shuffle has drawn from the same
  // generator first, so changing it changes this noise.
  for (int i = 0; i < 1000; ++i) noise += static_cast<char>(random() & 0xFF);
  // Fourteen bytes, all above 127, the number the pdf row gives as its /Length. Five rows share
  // them and differ only in what stands in front.
  const std::string compressed = "\xE4\xF3\x9A\xC1\xE9\xB5\xEC\xAE\xFD\xE8\xF8\xE1\xED\xBE";
  struct Row {
    std::string name;
    std::string content;
    std::string guess;
    std::string reason;
  };
  // Some literals are split because a \x escape takes in every hexadecimal digit that follows:
  // "\xDC" directly before "ber" would swallow the b and the e. Keep the breaks when editing these
  // texts.
  const std::vector<Row> rows = {
      {"cp1250 then utf8", windows + utf8, "mixed", kMixedReason},
      {"utf8 then cp1250", utf8 + windows, "mixed", kMixedReason},
      {"malformed at the start", "\xFF" + text, "mixed", kMixedReason},
      {"malformed in the middle", text.substr(0, middle) + "\xC4" + text.substr(middle), "mixed",
       kMixedReason},
      {"cut at the end", text + "\xC5", "mixed", kMixedReason},
      {"high bytes", high, "unknown", kUnknownReason},
      {"random bytes", noise, "binary", kBinaryReason},
      {"gzip", "\x1F\x8B\x08\x00" + compressed, "binary", kBinaryReason},
      {"zip", "PK\x03\x04" + compressed, "binary", kBinaryReason},
      {"pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 14 >>\nstream\n" + compressed,
       "binary", kBinaryReason},
      {"png", "\x89PNG\r\n\x1A\n" + compressed, "binary", kBinaryReason},
      {"jpeg", "\xFF\xD8\xFF\xE0" + compressed, "binary", kBinaryReason},
      {"elf", readFile(TRANKO_BINARY).substr(0, 4096), "binary", kBinaryReason},
      {"controls", "text\x01\x02\x03 with\x04\x05\x06 controls\x07\x08\x0E\n", "binary",
       kBinaryReason},
      // No page reads è, à, ê right: French in ISO 8859-1.
      {"french", "Tr\xE8s bien, voil\xE0 o\xF9 se trouve la fen\xEAtre, \xE0 c\xF4t\xE9.\n",
       "unknown", kUnknownReason},
      // ISO 8859-2 reads these right, but they are no Czech or Slovak text.
      {"german",
       "\xDC"
       "ber die Br\xFC"
       "cke gehen sch\xF6"
       "ne M\xE4"
       "dchen, und der Fu\xDF tut weh.\n",
       "unknown", kUnknownReason},
      {"polish", inPage("Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig.\n", "il2"),
       "unknown", kUnknownReason},
      // Texts with a letter or two above ASCII that a page without the
      // language's letters reads as plausible Czech: Mac CE's "š" for "ä",
      // "ú" for "ś", "ů" for "ó".
      {"german, one letter", "anderen Ger\xE4t als der Parameter befinden\n", "unknown",
       kUnknownReason},
      {"polish, one letter",
       "na standardowe wyj\x9C"
       "cie z numerami linii.\n",
       "unknown", kUnknownReason},
      {"hungarian, one letter", "az utols\xF3 rendszer\n", "unknown", kUnknownReason},
  };
  // All rows share the statuses 5 and 2, so a row holds only the verdict and the message.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    renewDirectory();
    writeFile(file("in"), row.content);
    writeFile(file("out"), "old target");
    const testing::ToolResult guessed = tranko({"--guess", "in"});
    EXPECT_EQ(guessed.status, 5);
    EXPECT_EQ(guessed.output, "in: " + row.guess + "\n");

    const testing::ToolResult converted = tranko({"-i:auto", "-o:utf8", "in", "out"});
    EXPECT_EQ(converted.status, 2);
    EXPECT_EQ(converted.output, row.reason);
    EXPECT_FALSE(exists(file("TRANKO.#$-")));
    EXPECT_EQ(readFile(file("out")), "old target");
  }
}

TEST_F(GuessE2E, TheHighestStatusOfAllFilesWinsAndEveryFileGetsItsLine) {
  writeFile(file("good"), inPage(czech(), "il2"));
  writeFile(file("short"), "ahoj \xE9 svete\n");
  mkdir(file("folder").c_str(), 0755);
  // The files give 0, 3 and 5, and 5 wins. In the second call they give 3, 3 and 0: a good file at
  // the end does not lower the status. The lines follow the order of the arguments, errors among
  // them.
  testing::ToolResult result = tranko({"--guess", "good", "missing", "short"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.output,
            "good: il2\n"
            "Cannot open input file missing: No such file or directory\n"
            "short: unknown\n");
  result = tranko({"--guess", "missing", "folder", "good"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.output,
            "Cannot open input file missing: No such file or directory\n"
            "Cannot open input file folder: Is a directory\n"
            "good: il2\n");
}

TEST_F(GuessE2E, StandardInputIsGuessedAsTheSameBytesInAFile) {
  const std::string text = czech();
  const std::string cp1250 = inPage(text, "cp1250");
  ToolOptions options;
  options.input = cp1250;
  options.inputPiece = 7;
  testing::ToolResult result = tranko({"--guess", "-"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "-: cp1250\n");

  // Into standard output the message keeps out of the text.
  result = tranko({"-i:auto", "-o:utf8", "-", "-"}, options);
  EXPECT_EQ(result.status, 0);
  // A pipe cannot be read a second time, so equality with the whole text also shows that the bytes
  // used for the guess were converted and not lost.
  EXPECT_EQ(result.output, text);
  EXPECT_EQ(result.errors, "Input page: cp1250 (guessed)\r\n");
}

TEST_F(GuessE2E, CommandLinesOfTheGuess) {
  writeFile(file("in"), inPage(czech(), "kam"));
  // The output page follows the guessed one when it is not given.
  testing::ToolResult result = tranko({"-iAUTO", "in", "out"});
  // The option is accepted without its colon and in capitals. As the guess is kam and the output
  // follows it, the file must come out unchanged.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(file("out")), readFile(file("in")));
  // Only the input page can be guessed.
  result = tranko({"-i:kam", "-o:auto", "in", "out"});
  // Status 2 here, but 1 for the command lines below, although all of them print the usage screen.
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
  // An ascii file counts as guessed, so it does not raise the status. The verdicts for list.txt
  // and poznamky.txt are also what slovak() and czech() build on: saving either sample in another
  // page would upset the tests that use them.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kArchive + "dopis.txt: kam\n" + kArchive + "list.txt: il2\n" + kArchive +
                               "poznamky.txt: utf8\n" + kArchive + "readme.txt: ascii\n" +
                               kArchive + "zapis.txt: cp1250\n");
}

// Files of other kinds than prose: a word list, patterns, a program, markup.
// Their words and letter sequences are unusual, yet each page that reads
// their letters right is named, and -i:auto converts them with it.
TEST_F(GuessE2E, WordListsPatternsSourcesAndMarkupAreNamedInEveryPage) {
  struct Row {
    const char* name;
    std::string text;
  };
  // The texts must keep to characters that all five pages below can hold, or the comparison after
  // the round trip fails.
  const std::vector<Row> rows = {
      {"hyphenation patterns",
       ".a4da\n.dne4\n.ch2\n.ne1s2t\n.pře3\n.bez3\n4ž1\n1ř\nř2k\n.ží4\nú1\nš1t\nš2ť\n1č\n"
       "č2k\n4ěř\nů1\n1ďá\n.ú3\n.vý3\n"},
      {"dictionary with affix flags",
       "Aakjaerová/Y\nábel/H\nčeština/ZQ\nděvčátko/SN\nříjen/H\nšťastný/YKRN\nžluťoučký/YKR\n"
       "kůň/H\nmyš/Z\nťuhýk/H\nÚstí/Z\nčtvrť/Z\nvýše/ZQ\n"},
      {"scheme source",
       "(define (czech-number n)\n  (cond ((= n 2) \"dvě\")\n        ((= n 3) \"tři\")\n"
       "        ((= n 4) \"čtyři\")\n        ((= n 5) \"pět\")\n        (t \"mnoho\")))\n"
       ";; Výslovnost: \"ř\" jako \"rž\", \"ů\" jako \"ú\"\n"
       "(set! czech-letters '(\"á\" \"č\" \"ď\" \"é\" \"ě\" \"í\" \"ň\" \"ř\" \"š\" \"ť\" "
       "\"ž\"))\n"},
      {"html",
       "<html><head><title>Příručka</title></head><body>\n<h1>Řešení závislostí</h1>\n"
       "<p>Tato kapitola popisuje, jak <b>aptitude</b> řeší závislosti balíčků.</p>\n"
       "<ul><li>Příkaz <tt>aptitude install</tt> nainstaluje balíček.</li>\n"
       "<li>Příkaz <tt>aptitude purge</tt> odstraní i jeho nastavení.</li></ul>\n</body></html>\n"},
  };
  for (const Row& row : rows) {
    for (const std::string page : {"il2", "cp1250", "pc2", "kam", "utf8"}) {
      SCOPED_TRACE(std::string(row.name) + " in " + page);
      // Has to come before inPage(), which writes its source file into the directory.
      renewDirectory();
      writeFile(file("in"), inPage(row.text, page));
      const testing::ToolResult guessed = tranko({"--guess", "in"});
      EXPECT_EQ(guessed.status, 0);
      EXPECT_EQ(guessed.output, "in: " + page + "\n");
      const testing::ToolResult converted = tranko({"-i:auto", "-o:utf8", "in", "out"});
      EXPECT_EQ(converted.status, 0);
      EXPECT_EQ(readFile(file("out")), row.text);
    }
  }
}

// Signs of ordinary text that only some pages hold: Kamenický's infinity
// in a Slovak spreadsheet's help.
TEST_F(GuessE2E, SignsOnlySomePagesHoldAreText) {
  const std::string text =
      "Zaokr\u00FAhli \u010D\u00EDslo nadol (smerom k -\u221E) k najbli\u017E\u0161iemu "
      "n\u00E1sobku z\u00E1kladu.\nD\u00E1ta X\nVypo\u010D\u00EDta bud\u00FAcu hodnotu "
      "(hodnoty) pomocou adit\u00EDvneho exponenci\u00E1lneho vyhladzovacieho algoritmu.\n";
  for (const std::string page : {"kam", "utf8"}) {
    SCOPED_TRACE(page);
    writeFile(file("in"), inPage(text, page));
    const testing::ToolResult guessed = tranko({"--guess", "in"});
    EXPECT_EQ(guessed.output, "in: " + page + "\n");
  }
}

// Well-formed UTF-8 is UTF-8 however oddly its lines read: a heading in
// capitals and a line of rare letters among ordinary sentences.
TEST_F(GuessE2E, Utf8WithCapitalsAndRareLettersIsUtf8) {
  // substr counts bytes, so 600 must fall between two characters of the sample. A first byte left
  // alone at the end would be malformed UTF-8, which is expected to give mixed, as in the row "cut
  // at the end".
  const std::string text = "PRÍRUČKA PRE ČITATEĽOV A ŠTUDENTOV\n\n" + slovak() +
                           "Ĺadová Ôsmička, Ľubica a Ŕ sú pri Äčku.\n" + czech().substr(0, 600);
  writeFile(file("in"), text);
  EXPECT_EQ(tranko({"--guess", "in"}).output, "in: utf8\n");
  const testing::ToolResult converted = tranko({"-i:auto", "-o:il2", "in", "out"});
  EXPECT_EQ(converted.status, 0);
  EXPECT_EQ(converted.output, "Input page: utf8 (guessed)\r\n");
}

// Short TeX input in either language: the accent commands name the page.
TEST_F(GuessE2E, ShortCzechAndSlovakTeXIsTeX) {
  for (const std::string text :
       {"Příliš žluťoučký kůň úpěl ďábelské ódy. Dívka šla přes řeku a čtvrť ztichla.\n",
        "Ľudia v údolí pod Ďumbierom sú pohostinní; v lete tam často chodíme na túry.\n"}) {
    SCOPED_TRACE(text);
    // inPage() removes the preamble, which would name tex by itself, so the accent commands are
    // the only evidence left.
    writeFile(file("in"), inPage(text, "tex"));
    EXPECT_EQ(tranko({"--guess", "in"}).output, "in: tex\n");
    EXPECT_EQ(tranko({"-i:auto", "-o:utf8", "in", "-"}).output, text);
  }
}

}  // namespace
}  // namespace tranko
