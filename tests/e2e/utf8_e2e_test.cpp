// UTF-8 as the input or the output page, through the built program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string_view>

#include "support/tool_test.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

using testing::utf8;

using testing::bytes;
using testing::exists;
using testing::readFile;
using testing::runTool;
using testing::writeFile;

using Utf8E2E = testing::ToolTest;

// Expected -o0 results are built as this text followed by the converted characters. As input it
// checks that a leading preamble is left out.
const std::string kTeX(kPreamble);
// U+FEFF in UTF-8. It is a byte order mark just at the very start of UTF-8 input; elsewhere the
// same three bytes are an ordinary character.
const std::string kMark = "\xEF\xBB\xBF";
// U+FFFD in UTF-8, which the program writes for a byte that has no character in the input page.
// Such a run counts the byte as unconvertible and ends with status 6.
const std::string kReplacement = "\xEF\xBF\xBD";
const std::string kTemporary = "TRANKO.#$-";

// The 44 letters in the order of page 1, whose bytes are 0x80 to 0xAB.
const std::string kLetters = utf8(u8"ČüéďäĎŤčěĚĹÍľĺÄÁÉžŽôöÓůÚýÖÜŠĽÝŘťáíóúňŇŮÔšřŕŔ");
// The same letters in the same order as kLetters, each as a base letter and a combining mark. The
// order matters because both strings are compared with kPage1Letters: the first pair, C and
// U+030C, has to give 0x80.
const std::string kDecomposedLetters = utf8(
    u8"C\u030Cu\u0308e\u0301d\u030Ca\u0308D\u030CT\u030Cc\u030Ce\u030CE\u030CL\u0301"
    u8"I\u0301l\u030Cl\u0301A\u0308A\u0301E\u0301z\u030CZ\u030Co\u0302o\u0308O\u0301"
    u8"u\u030AU\u0301y\u0301O\u0308U\u0308S\u030CL\u030CY\u0301R\u030Ct\u030Ca\u0301"
    u8"i\u0301o\u0301u\u0301n\u030CN\u030CU\u030AO\u0302s\u030Cr\u030Cr\u0301R\u0301");

// Builds the bytes first to last, both included, with `after` behind each one: 0x80 to 0x82 with
// "\n" gives six bytes. The counter is an int because an unsigned char could never go past 0xFF,
// and the loop up to 0xFF would not end.
std::string byteRange(int first, int last, std::string_view after = "") {
  std::string text;
  for (int b = first; b <= last; ++b) (text += static_cast<char>(b)) += after;
  return text;
}
// 0x80 to 0xAB are 44 bytes, one for each letter of kLetters at the same position.
const std::string kPage1Letters = byteRange(0x80, 0xAB);

// The message for characters that are copied unchanged. When it is the sole message the status is
// 5 and the result still goes to the output file.
std::string warning(int count) {
  return "Warning: " + std::to_string(count) +
         " non-alphabet character(s) in input file.\r\n"
         "        (They are unchanged.)\r\n";
}
// The message for copied bytes that mean a letter in the output page. It follows the warning,
// whose count includes the same bytes, and raises the status to 6: the stray byte 0xAC into page 2
// gives warning(1) and collision(1).
std::string collision(int count) {
  return "ERROR !! " + std::to_string(count) +
         " input non-alphabet character(s) will look like some \r\n"
         "       alphabet character(s) in the output file !!!\r\n"
         "       (Reverse conversion doesn't give the original.)\r\n";
}
// `display` is the page name the program prints, not the one given on the command line: -o2 is
// reported as "PC-Latin 2" and -o:cp1250 as "Windows-1250".
std::string unconvertible(int count, const std::string& display) {
  return "ERROR !! " + std::to_string(count) +
         " input character(s) cannot be converted \r\n"
         "       to " +
         display + " !!\r\n";
}
// TeX output has a wording of its own. Malformed UTF-8 bytes are counted here too, one by one, so
// 0xE2 0x82 before a plain letter gives 2 and no separate warning.
std::string unconvertibleToTeX(int count) {
  return "ERROR !! " + std::to_string(count) +
         " input character(s) above 127 cannot be converted \r\n"
         "       to \\TeX sequences !!\r\n";
}
// Closes the messages of a run that ends with status 6.
const std::string kSaved = "Converted file is saved in  TRANKO.#$-\r\n";

// One run in `directory` on "in" and "out", with "out" holding "old" before it.
struct Outcome {
  // 0 is a run without messages, 1 a rejected use of -b, 2 an unknown page, 5 a result with
  // warnings and 6 a result kept under the temporary name.
  int status;
  std::string message;
  std::string out;        // what "out" holds afterwards
  std::string temporary;  // what TRANKO.#$- holds, "" when there is none
};
// `args` is taken by value because the file names are appended to it; the caller's list stays as
// it was. Both files are written afresh, so one test can call this many times in the same
// directory.
Outcome run(const std::string& directory, const std::string& input, std::vector<std::string> args) {
  // A temporary file left by an earlier failing run would otherwise be taken for the result of
  // this one. Removing a file that is not there is no error.
  std::filesystem::remove(directory + "/" + kTemporary);
  writeFile(directory + "/in", input);
  // With known content in place, a run that must not touch its output can be told from one that
  // wrote an empty file.
  writeFile(directory + "/out", "old");
  args.insert(args.end(), {"in", "out"});
  // The program runs inside the directory, so the plain names "in" and "out" and the temporary
  // file all refer to it.
  const auto result = runTool(args, {.directory = directory});
  const std::string temporary = directory + "/" + kTemporary;
  return {result.status, result.output, readFile(directory + "/out"),
          exists(temporary) ? readFile(temporary) : ""};
}

// Splits at runs of white space, so an argument in the table can neither be empty nor contain a
// space.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The lines of a text whose every line ends in '\n'.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    // Without a further '\n' the length passed to substr is far too large, and substr cuts it at
    // the end of the text. Empty lines are kept, so "a\n\nb\n" gives three entries, the middle one
    // empty.
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The result of a run: the output file, or the temporary one after an error.
std::string resultOf(const Outcome& outcome) {
  // Status 5 counts as a finished run, so its result is in "out". After a usage error this returns
  // "old", which is what those cases expect.
  return outcome.status == 6 ? outcome.temporary : outcome.out;
}

// Runs the table below one row at a time, comparing status, complete message text and result
// bytes. A row for a new behaviour needs all three, since an unexpected message fails it even when
// the bytes are right.
TEST_F(Utf8E2E, Conversions) {
  // Started without arguments the program prints its usage text, which the rejected option cases
  // must print again. The check of its first characters makes sure that an empty text is not used
  // as the reference.
  const std::string usage = tranko({}).output;
  ASSERT_EQ(usage.substr(0, 8), "\r\nTRANKO");
  struct Case {
    const char* what;
    std::string input;
    // Just the options; run() adds the two file names after them.
    std::string args;      // separated by spaces
    std::string expected;  // "out" afterwards; after an error, TRANKO.#$- ("out" keeps "old")
    int status;
    std::string message;
  };
  // Valid characters count once however many bytes they take, malformed input once per byte. For x
  // and z, each with a caron, into page 2, z and its mark join to ž, byte 0xA7. There is no such
  // x, so the x is written, its mark stays as the UTF-8 bytes 0xCC 0x8C, and the count is 1.
  // Before a mark is copied or dropped the output page matters: into UTF-8 it is kept, into page 2
  // or TeX it vanishes uncounted.
  const std::vector<Case> cases = {
      // The letters, precomposed and decomposed.
      {"letters into page 1", kLetters, "-i:utf8 -o1", kPage1Letters, 0, ""},
      {"letters from page 1", kPage1Letters, "-i1 -o:UTF-8", kLetters, 0, ""},
      {"decomposed letters into page 1", kDecomposedLetters, "-iutf8 -o1", kPage1Letters, 0, ""},
      {"decomposed letters come out precomposed", kDecomposedLetters, "-iUtf-8 -outf8", kLetters, 0,
       ""},
      {"decomposed letters into page 3", utf8(u8"Z\u030Cluc\u030Cy\u0301"), "-i:utf8 -o3",
       bytes({0xAE, 'l', 'u', 0xE8, 0xFD}), 0, ""},
      {"a base and a mark that are no letter stay apart", utf8(u8"x\u030C a\u030A U\u030A"),
       "-i:utf8 -o:utf8", utf8(u8"x\u030C a\u030A Ů"), 0, ""},
      {"a second mark stays a character of its own", utf8(u8"e\u030C\u0301"), "-i:utf8 -o:utf8",
       utf8(u8"ě\u0301"), 0, ""},
      {"a mark page 2 lacks", utf8(u8"x\u030Cz\u030C"), "-i:utf8 -o2",
       "x" + bytes({0xCC, 0x8C, 0xA7}), 6, unconvertible(1, "PC-Latin 2") + kSaved},

      // Other characters that both pages have.
      {"quotes, dash and ellipsis from cp1250", bytes({0x84, 'A', 0x93, ' ', 0x96, ' ', 0x85}),
       "-i:cp1250 -o:utf8", utf8(u8"„A“ – …"), 0, ""},
      {"quotes, dash and ellipsis into cp1250", utf8(u8"„A“ – …"), "-i:utf8 -o:windows-1250",
       bytes({0x84, 'A', 0x93, ' ', 0x96, ' ', 0x85}), 0, ""},
      {"box drawing and section sign from page 2", bytes({0xC4, 0xB0, 0xF5, 0xDB}), "-i2 -o:utf8",
       utf8(u8"─░§█"), 0, ""},
      {"box drawing and section sign into page 2", utf8(u8"─░§█"), "-i:utf8 -o:cp852",
       bytes({0xC4, 0xB0, 0xF5, 0xDB}), 0, ""},
      {"Latin 2 characters that are no letters", utf8(u8"ß§ł"), "-i:utf8 -o:latin2",
       bytes({0xDF, 0xA7, 0xB3}), 0, ""},
      {"symbols from macce", bytes({0xA0, 0xA5, 0xE3, 0xD2}), "-i:MacCE -o:utf8", utf8(u8"†•„“"), 0,
       ""},
      {"symbols from page 1", bytes({0xAD, 0xB0, 0xE0}), "-i:kamenicky -o:utf8", utf8(u8"§░α"), 0,
       ""},
      {"symbols into page 4", utf8(u8"©™"), "-i:utf8 -o:koi8-cs", bytes({0xB0, 0xB1}), 0, ""},
      {"Cork characters both ways", utf8(u8"Œß"), "-i:utf8 -o:t1", bytes({0xD7, 0xFF}), 0, ""},

      // Characters the output page cannot hold.
      {"a cp1250 byte without a character", "a" + bytes({0x81}) + "b", "-i:cp1250 -o:utf8",
       "a" + kReplacement + "b", 6, unconvertible(1, "UTF-8") + kSaved},
      {"page 5 bytes without a character", bytes({0xA7, 0xAC, 0xFC}), "-i5 -o:utf8",
       kReplacement + kReplacement + kReplacement, 6, unconvertible(3, "UTF-8") + kSaved},
      // 0xAC of the euro sign reads as a page 2 letter, yet it is no collision.
      {"a euro sign into page 2", utf8(u8"Č€"), "-i:utf8 -o2", bytes({0xAC, 0xE2, 0x82, 0xAC}), 6,
       unconvertible(1, "PC-Latin 2") + kSaved},
      {"into page 1", utf8(u8"Ж"), "-i:utf8 -o1", utf8(u8"Ж"), 6,
       unconvertible(1, "Kamenicky") + kSaved},
      {"into page 3", utf8(u8"€€"), "-i:utf8 -o3", utf8(u8"€€"), 6,
       unconvertible(2, "ISO8859-Latin 2") + kSaved},
      {"into page 4", utf8(u8"x—"), "-i:utf8 -o4", utf8(u8"x—"), 6,
       unconvertible(1, "KOI8") + kSaved},
      {"into page 5", utf8(u8"€"), "-i:utf8 -o5", utf8(u8"€"), 6,
       unconvertible(1, "IBM page 852") + kSaved},
      {"into page 6", utf8(u8"€"), "-i:utf8 -o6", utf8(u8"€"), 6,
       unconvertible(1, "Cork scheme") + kSaved},
      {"into cp1250", utf8(u8"Ж"), "-i:utf8 -o:cp1250", utf8(u8"Ж"), 6,
       unconvertible(1, "Windows-1250") + kSaved},
      {"four bytes into macce", utf8(u8"a😀"), "-i:utf8 -o:mac-centraleurope", utf8(u8"a😀"), 6,
       unconvertible(1, "Mac Central European") + kSaved},
      {"non-letters into TeX", utf8(u8"žß€"), "-i:utf8 -o0", kTeX + "\\v{z}" + utf8(u8"ß€"), 6,
       unconvertibleToTeX(2) + kSaved},

      // Malformed UTF-8 passes byte for byte, one count per byte.
      {"stray continuation byte", "a" + bytes({0x80}) + "b", "-i:utf8 -o:utf8",
       "a" + bytes({0x80}) + "b", 5, warning(1)},
      {"sequence cut short by ASCII", bytes({0xE2, 0x82, 'a'}), "-i:utf8 -o:utf8",
       bytes({0xE2, 0x82, 'a'}), 5, warning(2)},
      {"sequence cut short by a letter", bytes({0xF0, 0x9F}) + utf8(u8"ž"), "-i:utf8 -o:utf8",
       bytes({0xF0, 0x9F}) + utf8(u8"ž"), 5, warning(2)},
      {"sequence cut by the end of the file", "a" + bytes({0xC5}), "-i:utf8 -o:utf8",
       "a" + bytes({0xC5}), 5, warning(1)},
      {"overlong form of two bytes", bytes({0xC0, 0xAF}), "-i:utf8 -o:utf8", bytes({0xC0, 0xAF}), 5,
       warning(2)},
      {"overlong form of three bytes", bytes({0xE0, 0x80, 0xAF}), "-i:utf8 -o:utf8",
       bytes({0xE0, 0x80, 0xAF}), 5, warning(3)},
      {"surrogate", bytes({0xED, 0xA0, 0x80}), "-i:utf8 -o:utf8", bytes({0xED, 0xA0, 0x80}), 5,
       warning(3)},
      {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), "-i:utf8 -o:utf8",
       bytes({0xF4, 0x90, 0x80, 0x80}), 5, warning(4)},
      {"bytes F5 to FF", bytes({0xF5, 0xFF}), "-i:utf8 -o:utf8", bytes({0xF5, 0xFF}), 5,
       warning(2)},
      {"malformed byte that reads as a page 2 letter", bytes({0xAC}), "-i:utf8 -o2", bytes({0xAC}),
       6, warning(1) + collision(1) + kSaved},
      {"cut lead byte that reads as a page 3 letter", bytes({0xC8, 'a', 0xFF}), "-i:utf8 -o3",
       bytes({0xC8, 'a', 0xFF}), 6, warning(2) + collision(1) + kSaved},
      {"malformed byte that is no page 2 letter", bytes({0xFF}), "-i:utf8 -o2", bytes({0xFF}), 5,
       warning(1)},
      {"malformed bytes into TeX", bytes({'a', 0xE2, 0x82, 'b'}), "-i:utf8 -o0",
       kTeX + bytes({'a', 0xE2, 0x82, 'b'}), 6, unconvertibleToTeX(2) + kSaved},

      // NUL and the other ASCII characters travel uncounted.
      {"ASCII controls within UTF-8", bytes({'a', 0, 1, '\t', 0x7F, 'b'}), "-i:utf8 -o:utf8",
       bytes({'a', 0, 1, '\t', 0x7F, 'b'}), 0, ""},
      {"NUL into page 2", bytes({0, 0xC5, 0xBE}), "-i:utf8 -o2", bytes({0, 0xA7}), 0, ""},
      {"NUL from page 2", bytes({0, 0xA7}), "-i2 -o:utf8", bytes({0, 0xC5, 0xBE}), 0, ""},
      {"NUL into TeX", bytes({0}), "-i:utf8 -o0", kTeX + bytes({0}), 0, ""},
      {"NUL from TeX", bytes({0}), "-i0 -o:utf8", bytes({0}), 0, ""},
      {"NUL between byte pages is counted", bytes({0}), "-i2 -o3", bytes({0}), 5, warning(1)},

      // The byte order mark.
      {"mark dropped into page 2", kMark + utf8(u8"ž"), "-i:utf8 -o2", bytes({0xA7}), 0, ""},
      {"mark dropped into TeX", kMark + utf8(u8"ž"), "-i:utf8 -o0", kTeX + "\\v{z}", 0, ""},
      {"mark kept into UTF-8", kMark + utf8(u8"ž"), "-i:utf8 -o:utf8", kMark + utf8(u8"ž"), 0, ""},
      {"preamble after the mark", kMark + kTeX + utf8(u8"ž"), "-i:utf8 -o2", bytes({0xA7}), 0, ""},
      {"preamble after a kept mark", kMark + kTeX + utf8(u8"ž"), "-i:utf8 -o:utf8",
       kMark + utf8(u8"ž"), 0, ""},
      {"-b writes a mark", utf8(u8"ž"), "-i:utf8 -o:utf8 -b", kMark + utf8(u8"ž"), 0, ""},
      {"-b with the output page taken from the input", utf8(u8"ž"), "-b -i:utf8",
       kMark + utf8(u8"ž"), 0, ""},
      {"-b after the input's own mark writes one", kMark + utf8(u8"ž"), "-i:utf8 -o:utf8 -b",
       kMark + utf8(u8"ž"), 0, ""},
      {"-b from page 2", bytes({0xA7}), "-i2 -o:utf8 -b", kMark + utf8(u8"ž"), 0, ""},
      {"-b from TeX", "\\v{z}", "-i0 -o:utf8 -b", kMark + utf8(u8"ž"), 0, ""},
      // The bytes of a mark in cp1250 are three characters, not a mark.
      {"mark bytes of cp1250", kMark, "-i:cp1250 -o:utf8", utf8(u8"ď»ż"), 0, ""},
      {"mark bytes of cp1250 with -b", kMark, "-i:cp1250 -o:utf8 -b", kMark + utf8(u8"ď»ż"), 0, ""},
      {"U+FEFF elsewhere into UTF-8", "a" + kMark, "-i:utf8 -o:utf8", "a" + kMark, 0, ""},
      {"U+FEFF elsewhere into page 2", "a" + kMark, "-i:utf8 -o2", "a" + kMark, 6,
       unconvertible(1, "PC-Latin 2") + kSaved},
      {"a second mark at the start into page 2", kMark + kMark + "a", "-i:utf8 -o2", kMark + "a", 6,
       unconvertible(1, "PC-Latin 2") + kSaved},
      {"-b into page 2", "a", "-i:utf8 -o2 -b", "old", 1, usage},
      {"-b from and into page 2", "a", "-b -i2", "old", 1, usage},
      {"-b into TeX", "a", "-i:utf8 -o0 -b", "old", 1, usage},
      {"-b with a bad input page", "a", "-i9 -b", "old", 2, usage},
      {"-b with a bad output page", "a", "-i:utf8 -o:nonsense -b", "old", 2, usage},

      // Case and alphabet options: the letters and ASCII; everything else passes.
      {"-u", utf8(u8"žluťoučký kůň ß ł ą „x“"), "-i:utf8 -o:utf8 -u",
       utf8(u8"ŽLUŤOUČKÝ KŮŇ ß ł ą „X“"), 0, ""},
      {"-l", utf8(u8"ŽLUŤ ŁĄ Ö"), "-i:utf8 -o:utf8 -l", utf8(u8"žluť ŁĄ ö"), 0, ""},
      {"-a", utf8(u8"Příliš ß ł ą"), "-i:utf8 -o:utf8 -a", utf8(u8"Prilis ß ł ą"), 0, ""},
      {"-u -a", utf8(u8"příliš"), "-i:utf8 -o:utf8 -u -a", "PRILIS", 0, ""},
      {"-u on decomposed forms", utf8(u8"z\u030Cx\u030C"), "-i:utf8 -o:utf8 -u", utf8(u8"ŽX\u030C"),
       0, ""},
      {"-a on decomposed forms", utf8(u8"C\u030Cx\u030C"), "-i:utf8 -o:utf8 -a", utf8(u8"Cx\u030C"),
       0, ""},
      {"-u from cp1250", bytes({0xB3, 0x9E, 0x84, 'a'}), "-i:cp1250 -o:utf8 -u", utf8(u8"łŽ„A"), 0,
       ""},
      {"-a into page 2", utf8(u8"Žluť ł"), "-i:utf8 -o2 -a", bytes({'Z', 'l', 'u', 't', ' ', 0x88}),
       0, ""},

      // TeX on either side.
      {"letters into TeX", utf8(u8"Příliš ďábelské ůĽ"), "-i:utf8 -o0",
       kTeX + "P\\v{r}\\'{\\i}li\\v{s} \\softd{}\\'abelsk\\'e \\accent23u\\softL{}", 0, ""},
      {"a decomposed letter into TeX", utf8(u8"z\u030C"), "-i:utf8 -otex", kTeX + "\\v{z}", 0, ""},
      {"letters from TeX", "\\v{C}ert \\softd{}\\'{\\i}\\accent23u \\hbox{x}", "-i0 -o:utf8",
       utf8(u8"Čert ďíů \\hbox{x}"), 0, ""},
      {"preamble left out from TeX", kTeX + "\\v{z}", "-i0 -o:utf8", utf8(u8"ž"), 0, ""},
      {"ring accent into UTF-8", "\\r{u}\\r u\\r{U}", "-i0 -o:utf8", utf8(u8"ůůŮ"), 0, ""},
      {"ring accent into page 2", "\\r{u}\\r u\\r{U}", "-i0 -o2", bytes({0x85, 0x85, 0xDE}), 0, ""},
      {"ring accent into TeX", "\\r{u}\\r u\\r{U}", "-i0 -o0",
       kTeX + "\\accent23u\\accent23u\\accent23U", 0, ""},
      {"raw high byte of TeX into UTF-8", bytes({0x80, 'a', 0xF8}), "-i0 -o:utf8",
       kReplacement + "a" + kReplacement, 6, unconvertible(2, "UTF-8") + kSaved},
      {"raw high byte of TeX into page 2", bytes({0x80}), "-i0 -o2", bytes({0xAC}), 0, ""},
  };
  for (const Case& c : cases) {
    // Names the row in each failure, as the checks below carry no text of their own.
    SCOPED_TRACE(::testing::Message() << c.what << ": " << c.args);
    const Outcome outcome = run(directory(), c.input, words(c.args));
    // EXPECT lets the remaining checks and rows run, so one failure does not hide the others.
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(resultOf(outcome), c.expected);
    if (outcome.status == 6) {
      // The result was read from the temporary file, so the output file has to be as it was before
      // the run.
      EXPECT_EQ(outcome.out, "old");
    } else {
      // Without an error the temporary file must not be left behind.
      EXPECT_FALSE(exists(file(kTemporary)));
    }
  }
}

// Each construct is placed at every offset around the end of the first
// 60000-byte block and compared with the same construct at the start of a file.
TEST_F(Utf8E2E, OutputDoesNotDependOnWhereABlockEnds) {
  // These take two, three, three, four and three bytes. They cover a single character, a pair that
  // joins, a pair that stays apart, the longest sequence and a malformed one, so a block end can
  // fall inside a character or between a letter and its mark.
  const std::vector<std::string> constructs = {utf8(u8"ž"), utf8(u8"z\u030C"), utf8(u8"x\u030C"),
                                               utf8(u8"😀"), bytes({0xE2, 0x82, 'a'})};
  const std::string tail = " tail\r\n";
  for (const std::string output : {"-o:utf8", "-o2", "-o0"}) {
    // TeX output begins with the preamble, so converted text starts behind it; in the other pages
    // it starts at 0.
    const std::size_t textStart = output == "-o0" ? kTeX.size() : 0;
    for (const std::string& construct : constructs) {
      // The reference run is short enough to fit in one block. Its status and messages count too:
      // the malformed construct, for one, gives a warning.
      const Outcome alone = run(directory(), construct + tail, {"-i:utf8", output});
      // At offset -1 the first block ends after one byte of the construct, and at -3 after three.
      // From 0 on the construct lies wholly in the second block.
      for (int offset = -8; offset <= 8; ++offset) {
        SCOPED_TRACE(::testing::Message() << output << " " << ::testing::PrintToString(construct)
                                          << " at offset " << offset);
        const std::string padding(60000 + offset, 'x');
        const Outcome padded = run(directory(), padding + construct + tail, {"-i:utf8", output});
        std::string expected = resultOf(alone);
        // The padding is plain x and comes out unchanged, so the expected result is the short one
        // with the padding put in where the text starts. For -o0 that is between the preamble and
        // the construct.
        expected.insert(textStart, padding);
        // The padding adds nothing to report, so status and counts must equal those of the short
        // run. A character counted twice at the block end would show here.
        ASSERT_EQ(padded.status, alone.status);
        ASSERT_EQ(padded.message, alone.message);
        ASSERT_EQ(resultOf(padded), expected);
      }
    }
  }
}

// The system's iconv as an independent reference for the pages it knows.
TEST_F(Utf8E2E, AgreesWithIconv) {
  if (std::system("iconv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv is missing";
  // The program and iconv know the same page by different names: `name` goes after -i: or -o:,
  // `charset` to iconv.
  struct Page {
    std::string name;
    std::string charset;
    std::u8string more;  // lines with other characters the page has
  };
  // A line added here may contain only characters its charset has. iconv is called without -c for
  // this text and fails on others, which stops the test at the ASSERT.
  const std::vector<Page> pages = {
      {"cp852", "CP852",
       u8"Polsky: Zażółć gęślą jaźń; maďarsky: Győr, Tűz; ß, §, ÷, ×, °, ¤, «»\r\n"
       u8"┌──┬──┐ │░▒▓█│ └──┴──┘ ╔═╗ ║ ╚═╝ ■ ¨ ˇ ˘ ˝ ˛ ´ ¸\r\n"},
      {"il2", "ISO-8859-2",
       u8"Polsky: Zażółć gęślą jaźń; maďarsky: Győr, Tűz; rumunsky: ţară, şi, ăâî\r\n"
       u8"Znaky: ß, §, ÷, ×, °, ¤, ¨, ˇ, ˘, ˝, ˛, ´, ¸, ˙\r\n"},
      {"cp1250", "WINDOWS-1250",
       u8"„Dobrý den,“ řekl – a odešel… ‚Ahoj‘ — 5 € ‰ † ‡ • ™ © ® ± ¶ « » ‹ ›\r\n"
       u8"Polsky: Zażółć gęślą jaźń; maďarsky: Győr, Tűz; ß, §, ÷, ×, °, µ, ¦\r\n"},
      {"macce", "MAC-CENTRALEUROPE",
       u8"„Dobrý den,“ řekl – a odešel… ‚Ahoj‘ — † • ™ © ® ¶ « » ‹ › ≠ ≤ ≥ ∑ √ ◊ ∂ ∆\r\n"
       u8"Polsky: Zażółć gęślą jaźń; litevsky: ąčęėįšųūž Ą Ę Ė Į Ų Ū; lotyšsky: āēģīķļņō\r\n"},
  };
  // This text is put before the lines of every page, so its characters have to exist in all four
  // charsets.
  const std::string example =
      readFile(std::string(TRANKO_SOURCE_DIR) + "/examples/czech-slovak.utf8.txt");
  // `from` and `to` are names in the test directory and are quoted for the shell; `options` is
  // left unquoted because it holds several words. The result is true when iconv exits with 0.
  const auto iconv = [&](const std::string& options, const std::string& from,
                         const std::string& to) {
    return std::system(
               ("iconv " + options + " < '" + file(from) + "' > '" + file(to) + "' 2>/dev/null")
                   .c_str()) == 0;
  };
  // Runs the program and returns what it wrote. The last argument must be the output name, since
  // that file is read unless status 6 sends the result to the temporary one. It uses EXPECT
  // because ASSERT cannot stand in a function that returns a value.
  const auto converted = [&](const std::vector<std::string>& args, int status = 0) {
    const auto result = tranko(args);
    EXPECT_EQ(result.status, status) << ::testing::PrintToString(args) << result.output;
    return readFile(file(result.status == 6 ? kTemporary : args.back()));
  };
  std::string missing;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    writeFile(file("empty"), "");
    // Converting an empty file can fail only over the charset and not over the text, so this finds
    // out whether iconv knows the page. If not, the name is noted and the other pages are still
    // compared.
    if (!iconv("-f UTF-8 -t " + page.charset, "empty", "none")) {
      missing += " " + page.charset;
      continue;
    }
    // The text both ways.
    const std::string text = example + utf8(page.more);
    writeFile(file("text"), text);
    ASSERT_TRUE(iconv("-f UTF-8 -t " + page.charset, "text", "iconv-page"));
    ASSERT_TRUE(iconv("-f " + page.charset + " -t UTF-8", "iconv-page", "iconv-back"));
    // Both directions are checked against files made by iconv, not against each other, so two
    // mistakes that cancel out in a round trip are still found.
    EXPECT_EQ(converted({"-i:utf8", "-o:" + page.name, "text", "page"}),
              readFile(file("iconv-page")));
    EXPECT_EQ(converted({"-i:" + page.name, "-o:utf8", "iconv-page", "back"}),
              readFile(file("iconv-back")));

    // Every byte 128 to 255 on a line of its own: iconv -c leaves out those
    // without a character, which the program writes as U+FFFD.
    writeFile(file("chart"), byteRange(0x80, 0xFF, "\n"));
    // The result is not checked because bytes may be left out here on purpose; the number of lines
    // below shows whether the output is usable.
    iconv("-c -f " + page.charset + " -t UTF-8", "chart", "iconv-chart");
    const std::vector<std::string> lines = linesOf(readFile(file("iconv-chart")));
    // One line for each byte 0x80 to 0xFF. The index b - 0x80 below relies on it.
    ASSERT_EQ(lines.size(), 128u);
    std::string expected, charted, chartedBytes;
    int uncharted = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string& line = lines[b - 0x80];
      // An empty line means iconv left the byte out. In cp1250 that happens at 0x81, so U+FFFD is
      // expected on that line.
      expected += (line.empty() ? kReplacement : line) + "\n";
      uncharted += line.empty();
      // Only bytes with a character can be converted back. Both strings grow together, so line n
      // of one is the source of line n of the other.
      if (!line.empty()) {
        charted += line + "\n";
        (chartedBytes += static_cast<char>(b)) += "\n";
      }
    }
    // A single byte without a character is enough for status 6, and converted() then reads the
    // temporary file.
    EXPECT_EQ(converted({"-i:" + page.name, "-o:utf8", "chart", "chart-utf8"}, uncharted ? 6 : 0),
              expected);
    writeFile(file("charted"), charted);
    // The opposite direction must give status 0, as just the characters found in the page are
    // left.
    EXPECT_EQ(converted({"-i:utf8", "-o:" + page.name, "charted", "charted-page"}), chartedBytes);
  }
  // The skip comes last so that the known pages have been compared by then; it reports the
  // charsets that were not.
  if (!missing.empty()) GTEST_SKIP() << "iconv lacks" << missing;
}

// Page to UTF-8 and back gives the original bytes: the letters and every
// other byte that has a character in the page.
TEST_F(Utf8E2E, BytePagesRoundTripThroughUtf8) {
  struct Page {
    std::string name;
    // In ascending order, because the list found by the loop below is ascending and vectors
    // compare element by element.
    std::vector<int> uncharted;  // the bytes 128 to 255 without a character
  };
  const std::vector<Page> pages = {
      {"1", {}},
      {"2", {}},
      {"3", {}},
      {"4", {0xA1, 0xA3, 0xA5, 0xA9, 0xAC, 0xC7, 0xDB, 0xDC, 0xE7, 0xFB, 0xFC, 0xFF}},
      {"5", {0xA7, 0xAC, 0xFC}},
      {"6", {0xDF}},
      {"cp1250", {0x81, 0x83, 0x88, 0x90, 0x98}},
      {"macce", {}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE("page " + page.name);
    // The name follows the option letter directly, which works for numbers and names alike: -o2
    // and -ocp1250.
    const std::string into = "-o" + page.name;
    const std::string from = "-i" + page.name;
    // Which bytes have a character: the others come out as U+FFFD.
    const Outcome chart = run(directory(), byteRange(0x80, 0xFF, "\n"), {from, "-o:utf8"});
    EXPECT_EQ(chart.status, page.uncharted.empty() ? 0 : 6);
    const std::vector<std::string> lines = linesOf(resultOf(chart));
    ASSERT_EQ(lines.size(), 128u);
    std::vector<int> uncharted;
    std::string charted;
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (lines[b - 0x80] == kReplacement) {
        uncharted.push_back(b);
      } else {
        charted += static_cast<char>(b);
      }
    }
    // Comparing the whole list catches a byte that lost its character as well as one that gained
    // one.
    EXPECT_EQ(uncharted, page.uncharted);

    // The bytes now stand next to each other without line ends. For page 5 these are 125 of the
    // 128, and with the three others gone the run must end with status 0.
    const Outcome there = run(directory(), charted, {from, "-o:utf8"});
    EXPECT_EQ(there.status, 0) << there.message;
    EXPECT_EQ(there.out.find(kReplacement), std::string::npos);
    // run() overwrites "in" and "out" each time, so the text is carried over in the Outcome of the
    // run before.
    const Outcome back = run(directory(), there.out, {"-i:utf8", into});
    EXPECT_EQ(back.status, 0) << back.message;
    EXPECT_EQ(back.out, charted);

    // The letters start from UTF-8 instead, which shows that the page holds all 44. The test above
    // would pass even if a letter were lacking in both directions.
    const Outcome letters = run(directory(), kLetters, {"-i:utf8", into});
    EXPECT_EQ(letters.status, 0) << letters.message;
    const Outcome lettersBack = run(directory(), letters.out, {from, "-o:utf8"});
    EXPECT_EQ(lettersBack.status, 0) << lettersBack.message;
    EXPECT_EQ(lettersBack.out, kLetters);
  }
}

}  // namespace
}  // namespace tranko
