// The shipped examples: one text in all ten coding pages, each of which the
// built program converts into every other.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::readFile;
using testing::writeFile;

const std::string kExamples = std::string(TRANKO_SOURCE_DIR) + "/examples/";

struct Page {
  std::string_view name;                    // the name used on the command line of the pair test
  std::string_view file;                    // the shipped file in that page
  std::vector<std::string_view> spellings;  // every way to name it after -i or -o
};

const std::array<Page, 10> kPages = {{
    {"tex", "czech-slovak.page0.tex", {"0", "tex", "TEX"}},
    {"kam", "czech-slovak.page1.txt", {"1", "kam", "kamenicky", "keybcs2", "KeybCS2"}},
    {"pc2", "czech-slovak.page2.txt", {"2", "pc2", "cp852", "CP852"}},
    {"il2", "czech-slovak.page3.txt", {"3", "il2", "latin2", "iso-8859-2", "ISO-8859-2"}},
    {"koi8", "czech-slovak.page4.txt", {"4", "koi8", "koi8-cs", "KOI8-CS"}},
    {"pc2alt", "czech-slovak.page5.txt", {"5", "pc2alt", "PC2Alt"}},
    {"cork", "czech-slovak.page6.txt", {"6", "cork", "t1", "T1"}},
    {"cp1250", "czech-slovak.cp1250.txt", {"cp1250", "windows-1250", "Windows-1250"}},
    {"macce", "czech-slovak.macce.txt", {"macce", "mac-centraleurope", "MAC-CentralEurope"}},
    {"utf8", "czech-slovak.utf8.txt", {"utf8", "utf-8", "UTF-8"}},
}};

std::string example(std::string_view file) {
  return readFile(kExamples + std::string(file));
}

const Page& page(std::string_view name) {
  for (const Page& p : kPages) {
    if (p.name == name) return p;
  }
  throw std::invalid_argument(std::string(name));
}

// gtest names allow letters, digits and underscores only.
std::string testName(std::string_view text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class ExamplePair : public testing::ToolTest,
                    public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};
using ExampleNames = testing::ToolTest;

// Pairs of a page with itself are included: a byte page and UTF-8 stay as they
// are, and TeX read and written again comes out in the same sequences under
// one preamble.
TEST_P(ExamplePair, ConvertsIntoTheShippedFileOfTheOtherPage) {
  const Page& from = kPages[std::get<0>(GetParam())];
  const Page& to = kPages[std::get<1>(GetParam())];
  writeFile(file("in"), example(from.file));
  const auto result =
      tranko({"-i:" + std::string(from.name), "-o:" + std::string(to.name), "in", "out"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(readFile(file("out")), example(to.file));
}

INSTANTIATE_TEST_SUITE_P(AllPages, ExamplePair,
                         ::testing::Combine(::testing::Range<std::size_t>(0, kPages.size()),
                                            ::testing::Range<std::size_t>(0, kPages.size())),
                         [](const auto& info) {
                           return testName(kPages[std::get<0>(info.param)].name) + "_to_" +
                                  testName(kPages[std::get<1>(info.param)].name);
                         });

// Every number and name of a page, in either form of the option and in any
// case, selects that page: as output it writes the page's shipped file, and as
// input it reads it.
TEST_F(ExampleNames, EveryNameOfAPageSelectsIt) {
  const std::string page2 = example(page("pc2").file);
  for (const Page& p : kPages) {
    const std::string shipped = example(p.file);
    for (const std::string_view spelling : p.spellings) {
      for (const std::string_view form : {":", ""}) {
        const std::string name = std::string(form) + std::string(spelling);
        SCOPED_TRACE("page " + std::string(spelling) + ", option form -o" + name);
        renewDirectory();
        writeFile(file("page2"), page2);
        writeFile(file("in"), shipped);
        const auto out = tranko({"-i2", "-o" + name, "page2", "out"});
        EXPECT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(readFile(file("out")), shipped);
        const auto in = tranko({"-i" + name, "-o2", "in", "back"});
        EXPECT_EQ(in.status, 0) << in.output;
        EXPECT_EQ(readFile(file("back")), page2);
      }
    }
  }
}

// The pair test covers the whole alphabet only if the text holds every letter;
// and it expects status 0 only because the text holds nothing else above 127.
TEST(Examples, HoldEveryLetterAndNothingElseAbove127) {
  std::set<unsigned char> high;
  for (const char c : example(page("kam").file)) {
    if (static_cast<unsigned char>(c) > 127) high.insert(static_cast<unsigned char>(c));
  }
  std::set<unsigned char> letters;
  for (unsigned code = 0x80; code <= 0xAB; ++code) letters.insert(static_cast<unsigned char>(code));
  EXPECT_EQ(high, letters);  // page 1 numbers the 44 letters 0x80 to 0xAB
  for (const char c : example(page("tex").file)) EXPECT_LT(static_cast<unsigned char>(c), 128);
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

// Pages 2 and 3, Windows-1250 and Mac Central European are encodings the C
// library knows: read that way, the shipped files are the same text, and the
// UTF-8 file is exactly that text (precomposed letters, no byte order mark).
TEST(Examples, PagesThatTheCLibraryKnowsReadAsTheSameText) {
  const auto fromPage2 = toUtf8(example(page("pc2").file), "CP852");
  if (!fromPage2) GTEST_SKIP() << "the C library lacks CP852";
  EXPECT_NE(fromPage2->find("Příliš žluťoučký kůň úpěl ďábelské ódy."), std::string::npos);
  EXPECT_EQ(example(page("utf8").file), *fromPage2);
  const std::tuple<std::string_view, const char*> others[] = {
      {"il2", "ISO-8859-2"},
      {"cp1250", "WINDOWS-1250"},
      {"macce", "MAC-CENTRALEUROPE"},
      {"utf8", "UTF-8"},
  };
  std::string lacking;
  for (const auto& [name, encoding] : others) {
    SCOPED_TRACE(encoding);
    const auto text = toUtf8(example(page(name).file), encoding);
    if (text) {
      EXPECT_EQ(*text, *fromPage2);
    } else {
      lacking += std::string(" ") + encoding;
    }
  }
  if (!lacking.empty()) GTEST_SKIP() << "the C library lacks" << lacking;
}

}  // namespace
}  // namespace tranko
