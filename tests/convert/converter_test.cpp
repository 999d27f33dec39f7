// The converter with the options for characters the output page lacks (-t,
// --fill) and for line ends (--eol): what each character becomes on every
// page, and the same output wherever a block ends.
#include "convert/converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codepages/byte_charts.h"
#include "codepages/kernel_variant.h"
#include "codepages/pages.h"
#include "codepages/transliteration.h"
#include "codepages/utf8.h"
#include "codepages/utf8_tables.h"
#include "convert/buffers.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

struct Converted {
  std::string text;
  CharacterCounts counts;
};

int collect(void* context, const std::uint8_t* bytes, std::size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
  return 0;
}

Converted convert(const ConverterOptions& options, const std::string& input) {
  Converter converter;
  EXPECT_TRUE(converter.reserve());
  converter.start(options);
  std::string text;
  const Sink sink{collect, &text};
  EXPECT_EQ(
      converter.feed({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, sink),
      Progress::Going);
  EXPECT_EQ(converter.finish(sink), Progress::Going);
  return {text, converter.counts()};
}

ConverterOptions options(std::uint8_t from, std::uint8_t to, LackingRule lacking = {},
                         LineEnd lineEnd = LineEnd::Kept) {
  ConverterOptions o;
  o.inputPage = from;
  o.outputPage = to;
  o.noPreambleSearch = true;
  o.lacking = lacking;
  o.lineEnd = lineEnd;
  return o;
}

std::string utf8(char32_t c) {
  return std::string(utf8Sequence(c).view());
}
std::string utf8(std::u32string_view text) {
  std::string bytes;
  for (const char32_t c : text) bytes += utf8(c);
  return bytes;
}

const LackingRule kNearest{.nearest = true};

// The common characters beyond ASCII: Latin-1 Supplement, Latin Extended-A
// and most of B, General Punctuation, the currency and letterlike symbols.
std::vector<char32_t> commonCharacters() {
  std::vector<char32_t> all;
  for (const auto& [first, last] : std::vector<std::pair<char32_t, char32_t>>{
           {0xA0, 0x24F}, {0x2010, 0x2027}, {0x2030, 0x203A}, {0x20A0, 0x20BF}, {0x2100, 0x214F}}) {
    for (char32_t c = first; c <= last; ++c) all.push_back(c);
  }
  return all;
}

// Whether the output page has the character, as the page itself says: its
// chart for a byte page, the 44 letters for TeX.
bool pageHas(std::uint8_t page, char32_t c) {
  if (c < 0x80 || letterOfCharacter(c) != 0) return true;
  return isBytePage(page) && ReverseChart(page).byteOf(c) != 0;
}

TEST(ConverterLacking, EveryCommonCharacterOnEveryPage) {
  const std::vector<char32_t> characters = commonCharacters();
  ASSERT_GT(characters.size(), 400u);
  for (std::uint8_t page = 0; page <= kLastBytePage; ++page) {
    const ByteChart& chart = chartOf(page);
    for (const char32_t c : characters) {
      SCOPED_TRACE(std::string(kPageNames[page].display) + " U+" + std::to_string(c));
      Converted plain = convert(options(kUtf8Page, page), utf8(c));
      Converted near = convert(options(kUtf8Page, page, kNearest), utf8(c));
      if (page == kTeXPage) {
        plain.text.erase(0, kPreamble.size());
        near.text.erase(0, kPreamble.size());
      }
      if (pageHas(page, c)) {
        EXPECT_EQ(near.text, plain.text) << "a character the page has is never changed";
        EXPECT_EQ(near.counts, CharacterCounts{});
        continue;
      }
      EXPECT_EQ(near.counts, CharacterCounts{.transliterated = 1});
      for (const char b : near.text) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_TRUE(byte < 0x80 || (isBytePage(page) && chart[byte - kChartFirstByte] != 0))
            << "byte " << int{byte} << " in " << near.text;
      }
      const auto form = nearestForm(c, [&](char32_t f) { return pageHas(page, f); });
      EXPECT_EQ(near.text == "?", !form || *form == U"?") << near.text;
    }
  }
}

TEST(ConverterLacking, NearestForms) {
  struct Case {
    std::uint8_t page;
    std::u32string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {kTeXPage, U"Wałęsa Erdős Straße Ørsted", "Walesa Erd\\\"os Strasse Orsted"},
      {kTeXPage, U"æœđ„“”‚‘’", "aeoed,,\"\",''"},  // CLDR writes ‚ as a comma
      {kTeXPage, U"–—…©«»€™\u00A0", "--...(C)<<>>EUR(TM) "},
      {kTeXPage, U"中😀", "??"},
      {kKamenickyPage, U"łőą",
       "l\x94"
       "a"},                                      // ö is 0x94 in page 1
      {kCp1250Page, U"„x“ ő", "\x84x\x93 \xF5"},  // the page has them all
      {kIsoLatin2Page, U"„x“ –", ",,x\" -"},
      // A decomposed letter the page lacks keeps its letter without the mark.
      {kIsoLatin2Page, U"a\u030Ax", "ax"},
  };
  for (const Case& c : cases) {
    const Converted converted = convert(options(kUtf8Page, c.page, kNearest), utf8(c.input));
    const std::string head = c.page == kTeXPage ? std::string(kPreamble) : "";
    EXPECT_EQ(converted.text, head + c.output) << int{c.page};
    EXPECT_EQ(statusOf(converted.counts), converted.counts.transliterated > 0 ? 5 : 0);
  }
}

TEST(ConverterLacking, FillTexts) {
  struct Case {
    LackingRule rule;
    std::uint8_t from;
    std::uint8_t to;
    std::string input;
    std::string output;
    CharacterCounts counts;
  };
  const auto fill = [](const char* text, bool nearest = false) {
    return LackingRule{.nearest = nearest, .fill = true, .fillText = sequenceOf(text)};
  };
  const std::string quotes = utf8(U"„a“ 中");
  const std::vector<Case> cases = {
      {fill(""), kUtf8Page, kIsoLatin2Page, quotes, "a ", {.filled = 3}},
      {fill("#"), kUtf8Page, kIsoLatin2Page, quotes, "#a# #", {.filled = 3}},
      {fill("<?>"), kUtf8Page, kTeXPage, quotes, "<?>a<?> <?>", {.filled = 3}},
      // With -t the fill is for what has no form alone.
      {fill("<?>", true),
       kUtf8Page,
       kTeXPage,
       quotes,
       ",,a\" <?>",
       {.transliterated = 2, .filled = 1}},
      // A byte page's character that TeX lacks, and a byte with no character.
      {fill("*"), kCp1250Page, kTeXPage, "\x84x\x81", "*x*", {.filled = 2}},
      {fill("", true),
       kCp1250Page,
       kTeXPage,
       "\x84x\x81",
       ",,x",
       {.transliterated = 1, .filled = 1}},
      {kNearest, kCp1250Page, kUtf8Page, "\x84x\x81", utf8(U"„x?"), {.transliterated = 1}},
      {fill("_"), kTeXPage, kUtf8Page, "\\v{c}\xA4", utf8(U"č_"), {.filled = 1}},
      // Between byte pages a byte passes as it always did: -t has nothing to do.
      {kNearest, kCp1250Page, kIsoLatin2Page, "\x84", "\x84", {.nonAlphabet = 1}},
      {kNearest, kCp1250Page, kIsoLatin2Page, "\xE8", "\xE8", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string output = c.to == kTeXPage ? std::string(kPreamble) + c.output : c.output;
    const Converted converted = convert(options(c.from, c.to, c.rule), c.input);
    EXPECT_EQ(converted.text, output);
    EXPECT_EQ(converted.counts, c.counts);
  }
}

// The line ends of the whole output at once, the plain way.
std::string withLineEnds(const std::string& text, LineEnd target) {
  const std::string end = target == LineEnd::Lf ? "\n" : target == LineEnd::Cr ? "\r" : "\r\n";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A character cut by the end of a block, and a line end there (CR LF split
// between two blocks too): the same output as the whole text converted at
// once, for every kind of line end from every kind, with the passes, and
// with TeX on either side.
TEST(ConverterBlocks, LineEndsAndLackingCharactersAtTheBlockEnd) {
  struct Pair {
    std::uint8_t from;
    std::uint8_t to;
    Passes passes;
  };
  const std::vector<Pair> pairs = {{kUtf8Page, kIsoLatin2Page, {}},
                                   {kUtf8Page, kTeXPage, {.upper = true}},
                                   {kIsoLatin2Page, kTeXPage, {.alphabet = true}},
                                   {kTeXPage, kUtf8Page, {}},
                                   {kCp1250Page, kUtf8Page, {.upper = true}}};
  const std::vector<std::string> kinds = {"\n", "\r\n", "\r"};
  for (const Pair& pair : pairs) {
    // A piece that is text in either page: ASCII, a letter and a character
    // TeX and page 3 lack.
    const std::string piece = pair.from == kUtf8Page        ? utf8(U"ž„")
                              : pair.from == kIsoLatin2Page ? "\xBE\xA4"
                              : pair.from == kTeXPage       ? "\\v{z}\xA4"
                                                            : "\x9E\x84";
    for (const std::string& kind : kinds) {
      for (int offset = -4; offset <= 4; ++offset) {
        std::string input(kBlockSize + static_cast<std::size_t>(offset) - 6, 'x');
        input += piece + kind + piece + kind + "end" + kind;
        ConverterOptions base = options(pair.from, pair.to, kNearest);
        base.passes = pair.passes;
        const Converted kept = convert(base, input);
        for (const LineEnd target : {LineEnd::Lf, LineEnd::CrLf, LineEnd::Cr}) {
          SCOPED_TRACE(std::to_string(pair.from) + " to " + std::to_string(pair.to) + ", offset " +
                       std::to_string(offset) + ", line end " + std::to_string(kind.size()) +
                       std::to_string(kind[0]) + " to " + std::to_string(static_cast<int>(target)));
          ConverterOptions changed = base;
          changed.lineEnd = target;
          const Converted converted = convert(changed, input);
          EXPECT_EQ(converted.text, withLineEnds(kept.text, target));
          EXPECT_EQ(converted.counts, kept.counts);
        }
      }
    }
  }
}

// Blocks whose line ends change and blocks whose line ends stay, in turn:
// a block is written the same whether the one before was changed or not.
TEST(ConverterBlocks, LineEndsThatChangeInSomeBlocksOnly) {
  std::string input;
  for (int block = 0; block < 5; ++block) {
    const std::string line = block % 2 == 0 ? "Zelen\xE1 louka\n" : "\xBEluv\xE1 hora\r\n";
    while (input.size() < (block + 1) * kBlockSize) input += line;
  }
  for (const std::uint8_t to : {kPcLatin2Page, kUtf8Page}) {
    const Converted kept = convert(options(kIsoLatin2Page, to, kNearest), input);
    for (const LineEnd target : {LineEnd::Lf, LineEnd::CrLf}) {
      SCOPED_TRACE(std::to_string(to) + " " + std::to_string(static_cast<int>(target)));
      ConverterOptions changed = options(kIsoLatin2Page, to, kNearest);
      changed.lineEnd = target;
      EXPECT_EQ(convert(changed, input).text, withLineEnds(kept.text, target));
    }
  }
}

// Into LaTeX every raw byte of TeX input is written as itself and counted
// once, in every variant and over several blocks: each byte differs from its
// neighbours, so that one written in another's place shows.
TEST(ConverterBlocks, RawTeXBytesGoIntoLatexAsThemselves) {
  std::string input;
  std::uint64_t raw = 0;
  for (std::size_t i = 0; input.size() < 2 * kBlockSize + 5000; ++i) {
    if (i % 97 == 0) {
      input += "\\v{z}";  // as LaTeX output writes the letter too
    } else {
      input += static_cast<char>(0x80 + i % 128);
      ++raw;
    }
  }
  for (const KernelVariant variant : availableKernelVariants()) {
    SCOPED_TRACE(std::string(nameOf(variant)));
    ConverterOptions o = options(kTeXPage, kLatexPage);
    o.kernels = variant;
    const Converted converted = convert(o, input);
    ASSERT_EQ(converted.text.size(), input.size());
    const auto first = std::mismatch(input.begin(), input.end(), converted.text.begin()).first;
    EXPECT_EQ(first - input.begin(), input.end() - input.begin()) << "the first byte that differs";
    EXPECT_EQ(converted.counts, CharacterCounts{.unconvertible = raw});
  }
}

}  // namespace
}  // namespace tranko
