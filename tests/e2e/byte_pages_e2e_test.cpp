// The built program on real files: statuses, messages and results.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <random>

#include "codepages/code_tables.h"
#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::bytes;
using testing::exists;
using testing::readFile;
using testing::writeFile;

// Runs the built program on small and large files in a test directory and checks its exit status,
// its printed text and the bytes it leaves on disk. A test writes its input, calls tranko with a
// command line and reads the files back. Most expectations are literal bytes. The large-file test
// computes its own from the code tables, and the last two tests use reference files and iconv, so
// a mistake in those tables can't hide there.
const std::string kData = TRANKO_TEST_DATA;

using ByteE2E = testing::ToolTest;

// Compared with the program's output as one string, so the blanks that pad the lines and the CR LF
// endings belong to the expectation.
constexpr const char* kUsage =
    "\r\n"
    "TRANKOv. 1.0 convertor of various coding schemes.            \r\n"
    "\r\n"
    "     TRANKO [options] i_file [options] [o_file] [options]\r\n"
    "\r\n"
    "Options:\r\n"
    "-in       n is the coding page of input file (obligatory!)   \r\n"
    "-om       m is the coding page of output file out_file       \r\n"
    "-u        conversion to upper case                           \r\n"
    "-l        conversion to lower case                           \r\n"
    "-a        conversion to ascii (alphabet)                     \r\n"
    "i_file    input file                                         \r\n"
    "o_file    output file                                        \r\n"
    "-n        doesn't check if input file starts with           \r\n"
    "          definitions of special characters                  \r\n"
    "Coding pages:     0 - TeX sequences           \r\n"
    "                  1 - Kamenicky               4 - KOI8\r\n"
    "                  2 - PC-Latin 2              5 - IBM page 852\r\n"
    "                  3 - ISO8859-Latin 2         6 - Cork scheme\r\n"
    "Return code: 0 succesful run,  1 bad number of parameters       \r\n"
    "             2 bad code page,  3 bad input file, 5 warnings\r\n"
    "             6 errors \r\n";

TEST_F(ByteE2E, UsageScreenForEveryUsageStatus) {
  writeFile(file("a.txt"), "text");
  // No arguments and an unknown option both give 1, page 9 gives 2 and a missing input file gives
  // 3. The screen is the same for these failures, so only the status tells them apart.
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{}, 1}, {{"-x", "a.txt"}, 1}, {{"-i9", "a.txt"}, 2}, {{"-i1", "missing.txt"}, 3}};
  for (const auto& [args, status] : cases) {
    const auto result = tranko(args);
    EXPECT_EQ(result.status, status) << ::testing::PrintToString(args);
    EXPECT_EQ(result.output, kUsage) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(readFile(file("a.txt")), "text");
  EXPECT_FALSE(exists(file("TRANKO.#$-")));  // nothing is created before the settings are complete
}

TEST_F(ByteE2E, InPlaceConversion) {
  writeFile(file("a.txt"), bytes({'C', 0x80, 'e', 0x82, '\r', '\n'}));
  // With a single file name the result replaces the input. Byte 0x80 becomes 0xAC, while 0x82
  // stays because that letter has the same byte in both pages. Status 0 also shows that CR and LF
  // are not counted as unknown characters.
  const auto result = tranko({"-i1", "-o2", "a.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(file("a.txt")), bytes({'C', 0xAC, 'e', 0x82, '\r', '\n'}));
  EXPECT_FALSE(exists(file("TRANKO.#$-")));
}

TEST_F(ByteE2E, WarningsStillReplaceTheFile) {
  // Only 0x80 is a page 1 letter here. The two 0xC4 bytes and the NUL make up the 3 in the
  // warning, so a zero byte is counted and copied like other unknown bytes.
  writeFile(file("a.txt"), bytes({0x80, 0xC4, 0xC4, 0}));
  const auto result = tranko({"a.txt", "-i1", "-o2"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.output,
            "Warning: 3 non-alphabet character(s) in input file.\r\n"
            "        (They are unchanged.)\r\n");
  EXPECT_EQ(readFile(file("a.txt")), bytes({0xAC, 0xC4, 0xC4, 0}));
  EXPECT_FALSE(exists(file("TRANKO.#$-")));
}

TEST_F(ByteE2E, CollisionsKeepTheResultUnderTheTemporaryName) {
  // The output goes to a directory of its own so that the checks below can tell where the
  // temporary file is left: beside the output file, not in the working directory.
  ASSERT_EQ(::mkdir(file("out").c_str(), 0755), 0);
  writeFile(file("a.txt"), bytes({0x80, 0xAC, 0x81}));  // 0x80 is no page 2 letter but C in page 1
  writeFile(file("out/b.txt"), "old");
  const auto result = tranko({"-i2", "-o1", "a.txt", "out/b.txt"});
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.output,
            "Warning: 1 non-alphabet character(s) in input file.\r\n"
            "        (They are unchanged.)\r\n"
            "ERROR !! 1 input non-alphabet character(s) will look like some \r\n"
            "       alphabet character(s) in the output file !!!\r\n"
            "       (Reverse conversion doesn't give the original.)\r\n"
            "Converted file is saved in  TRANKO.#$-\r\n");
  EXPECT_EQ(readFile(file("out/b.txt")), "old");
  // The first 0x80 was copied unchanged and the second is the converted 0xAC. Nothing in the
  // output tells them apart any more, which is why the run ends with status 6 and the old b.txt
  // survives.
  EXPECT_EQ(readFile(file("out/TRANKO.#$-")), bytes({0x80, 0x80, 0x81}));
  EXPECT_EQ(readFile(file("a.txt")), bytes({0x80, 0xAC, 0x81}));
  EXPECT_FALSE(exists(file("TRANKO.#$-")));
}

TEST_F(ByteE2E, EmptyInputGivesEmptyOutput) {
  writeFile(file("empty"), "");
  // An empty input still creates the output file, without a warning.
  const auto result = tranko({"-i3", "-o2", "empty", "new"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(file("new")), "");
}

// Files around the block size, and several blocks, against a byte-by-byte
// conversion done here.
TEST_F(ByteE2E, FilesOfManyBlocksConvertCompletely) {
  // decode turns a page 3 byte into an internal code and encode turns that code into a page 2
  // byte. A 0 from encode means there is no such byte in page 2.
  const ByteTable decode = buildDecodeTable(3);
  const ByteTable encode = buildEncodeTable(2);
  const ByteTable page2Letters = buildLetterByteTable(2);
  std::vector<unsigned char>
      alphabet;  // ASCII, page 3 letters, and bytes that are letters in neither page
  for (int b = 32; b < 256; ++b) {
    // A byte that is no page 3 letter but is a page 2 letter would collide in the output and give
    // status 6. Leaving such bytes out keeps 5 the right status below.
    if (b < 127 || decode[b] != 0 || !page2Letters[b])
      alphabet.push_back(static_cast<unsigned char>(b));
  }
  // The fixed seed gives the same files on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // One byte below, at and above a block of 60000, then three full blocks with 7 bytes left over.
  for (std::size_t size : {59999u, 60000u, 60001u, 180007u}) {
    std::string input(size, '\0');
    std::string expected(size, '\0');
    std::uint64_t passed = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned char b = alphabet[random() % alphabet.size()];
      input[i] = static_cast<char>(b);
      const std::uint8_t code = decode[b];
      expected[i] = static_cast<char>(encode[code] ? encode[code] : b);
      passed += encode[code] == 0;
    }
    writeFile(file("big"), input);
    const auto result = tranko({"-i3", "-o2", "big", "big.out"});
    // Status 5 and the warning are right only if at least one byte was passed through, so this
    // guards the expectations that follow.
    ASSERT_GT(passed, 0u);
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.output, "Warning: " + std::to_string(passed) +
                                 " non-alphabet character(s) in input file.\r\n"
                                 "        (They are unchanged.)\r\n");
    EXPECT_EQ(readFile(file("big.out")), expected) << "size " << size;
  }
}

TEST_F(ByteE2E, AllLettersRoundTripThroughEveryBytePage) {
  const std::string latin2 = readFile(kData + "/letters.iso-8859-2");
  writeFile(file("latin2"), latin2);
  // Page 3 is converted to itself as well. Status 0 in both directions means that no letter was
  // passed through as unknown.
  for (int page = 1; page <= 6; ++page) {
    const std::string there = "page" + std::to_string(page);
    ASSERT_EQ(tranko({"-i3", "-o" + std::to_string(page), "latin2", there}).status, 0);
    ASSERT_EQ(tranko({"-i" + std::to_string(page), "-o3", there, "back"}).status, 0);
    EXPECT_EQ(readFile(file("back")), latin2) << "page " << page;
  }
  // A round trip can't notice an error that both directions share, so the page 2 file left by the
  // loop is also compared with a stored reference.
  EXPECT_EQ(readFile(file("page2")), readFile(kData + "/letters.cp852"));
}

// The system's iconv is an independent reference for pages 2 and 3.
TEST_F(ByteE2E, AgreesWithIconvOnPagesTwoAndThree) {
  // The shell returns a nonzero status when it can't find the command, and the test is then
  // skipped instead of failing.
  if (std::system("iconv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv is missing";
  const std::string utf8 = kData + "/letters.utf8";
  ASSERT_EQ(
      std::system(("iconv -f UTF-8 -t ISO-8859-2 '" + utf8 + "' > '" + file("iso") + "'").c_str()),
      0);
  ASSERT_EQ(std::system(("iconv -f UTF-8 -t CP852 '" + utf8 + "' > '" + file("pc") + "'").c_str()),
            0);
  // Each conversion starts from one iconv result and must reproduce the other, so neither
  // expectation depends on the program's own tables.
  ASSERT_EQ(tranko({"-i3", "-o2", "iso", "iso-to-pc"}).status, 0);
  ASSERT_EQ(tranko({"-i2", "-o3", "pc", "pc-to-iso"}).status, 0);
  EXPECT_EQ(readFile(file("iso-to-pc")), readFile(file("pc")));
  EXPECT_EQ(readFile(file("pc-to-iso")), readFile(file("iso")));
}

}  // namespace
}  // namespace tranko
