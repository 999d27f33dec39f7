// The shipped examples: one text in all seven coding pages, each of which the
// built program converts into every other.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>
#include <tuple>

#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::readFile;
using testing::runTool;
using testing::ScratchDirectory;
using testing::writeFile;

const std::string kExamples = std::string(TRANKO_SOURCE_DIR) + "/examples/";

std::string exampleName(int page) {
  return "czech-slovak.page" + std::to_string(page) + (page == 0 ? ".tex" : ".txt");
}

std::string example(int page) {
  return readFile(kExamples + exampleName(page));
}

class ExamplePair : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Pairs of a page with itself are included: a byte page stays as it is, and TeX
// read and written again comes out in the same sequences under one preamble.
TEST_P(ExamplePair, ConvertsIntoTheShippedFileOfTheOtherPage) {
  const auto [from, to] = GetParam();
  ScratchDirectory dir;
  writeFile(dir.file("in"), example(from));
  const auto result = runTool({"-i" + std::to_string(from), "-o" + std::to_string(to), "in", "out"},
                              {.directory = dir.path()});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(dir.file("out")), example(to));
}

INSTANTIATE_TEST_SUITE_P(AllPages, ExamplePair,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Range(0, 7)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "_to_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The pair test covers the whole alphabet only if the text holds every letter;
// and it expects status 0 only because the text holds nothing else above 127.
TEST(Examples, HoldEveryLetterAndNothingElseAbove127) {
  std::set<unsigned char> high;
  for (const char c : example(1)) {
    if (static_cast<unsigned char>(c) > 127) high.insert(static_cast<unsigned char>(c));
  }
  std::set<unsigned char> letters;
  for (unsigned code = 0x80; code <= 0xAB; ++code) letters.insert(static_cast<unsigned char>(code));
  EXPECT_EQ(high, letters);  // page 1 numbers the 44 letters 0x80 to 0xAB
  for (const char c : example(0)) EXPECT_LT(static_cast<unsigned char>(c), 128);
}

// The text in UTF-8, or nothing when the C library does not know the encoding.
std::optional<std::string> toUtf8(const std::string& text, const char* encoding) {
  const iconv_t cd = ::iconv_open("UTF-8", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text;
  std::string out(in.size() * 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  ::iconv_close(cd);
  if (converted == static_cast<std::size_t>(-1)) return "(not " + std::string(encoding) + " text)";
  out.resize(out.size() - outLeft);
  return out;
}

// Pages 2 and 3 are code page 852 and ISO 8859-2, which the C library knows:
// read that way, the two shipped files are the same text.
TEST(Examples, PagesTwoAndThreeReadAsTheSameText) {
  const auto fromPage2 = toUtf8(example(2), "CP852");
  const auto fromPage3 = toUtf8(example(3), "ISO-8859-2");
  if (!fromPage2 || !fromPage3) GTEST_SKIP() << "the C library lacks CP852 or ISO-8859-2";
  EXPECT_EQ(*fromPage2, *fromPage3);
  EXPECT_NE(fromPage2->find("Příliš žluťoučký kůň úpěl ďábelské ódy."), std::string::npos);
}

}  // namespace
}  // namespace tranko
