/*
 * Turns code page bytes into TeX sequences with each available kernel variant and holds the result
 * against both a reference encoder and expected text written out by hand. The helper encode()
 * builds the tables for the input page, gets the reference answer, then calls the writer until no
 * key is left, noting the size of each write. The tests use those sizes to check where the flushes
 * fall, which the joined output alone would not show.
 */
#include "tex/tex_encoder.h"

#include <gtest/gtest.h>

#include "convert/buffers.h"
#include "reference/reference_kernels.h"
#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::bytes;

struct Encoded {
  std::string output;
  std::uint64_t unconvertible = 0;
  std::vector<std::size_t> writes;  // the bytes of each call of the writer
};

// Keys through the TeX writer of each kernel variant, called again for what
// is left after every flush; the reference encoder must give the same.
Encoded encode(int inputPage, const std::string& input) {
  const PageTables pages = buildPageTables(static_cast<std::uint8_t>(inputPage), kTeXPage);
  // The fused table leads from an input byte straight to its output, so the writer needs only the
  // keys; the reference takes the decoded bytes and the keys side by side.
  const SequenceTable table = buildTeXOutputTable(buildFusedTable(pages, {}));
  std::span<const std::uint8_t> keys(reinterpret_cast<const std::uint8_t*>(input.data()),
                                     input.size());
  std::vector<std::uint8_t> work(input.size());
  // TeX input needs no decoding, so its bytes serve as the decoded block as they are.
  if (inputPage == kTeXPage) {
    work.assign(keys.begin(), keys.end());
  } else {
    reference::decodeBlock(pages.decode, keys, work.data());
  }
  std::string expected;
  const CharacterCounts counts = reference::encodeTeXBlock(pages, work, keys.data(), expected);

  Encoded result;
  for (const KernelVariant variant : availableKernelVariants()) {
    SCOPED_TRACE(nameOf(variant));
    result = {};
    std::vector<std::uint8_t> out(kBufferSize);
    // This is a copy of the span, so that the next variant starts again from the whole input.
    for (auto left = keys; !left.empty();) {
      const SequencesWritten written = writeSequences(table, left, out, kFlushThreshold, variant);
      result.output.append(out.begin(), out.begin() + written.produced);
      result.unconvertible += written.counts.unconvertible;
      result.writes.push_back(written.produced);
      left = left.subspan(written.consumed);
    }
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.unconvertible, counts.unconvertible);
  }
  // By now the output and the count of each variant have been compared with the reference; the
  // writes are those of the last variant run.
  return result;
}

TEST(TeXEncoderTest, EveryLetterOfPageOneComesOutAsItsSequence) {
  const std::vector<std::string> sequences = {
      "\\v{C}",    "\\\"u",       "\\'e",   "\\softd{}",   "\\\"a",  "\\v{D}",    "\\v{T}",
      "\\v{c}",    "\\v{e}",      "\\v{E}", "\\'L",        "\\'I",   "\\softl{}", "\\'l",
      "\\\"A",     "\\'A",        "\\'E",   "\\v{z}",      "\\v{Z}", "\\^o",      "\\\"o",
      "\\'O",      "\\accent23u", "\\'U",   "\\'y",        "\\\"O",  "\\\"U",     "\\v{S}",
      "\\softL{}", "\\'Y",        "\\v{R}", "\\softt{}",   "\\'a",   "\\'{\\i}",  "\\'o",
      "\\'u",      "\\v{n}",      "\\v{N}", "\\accent23U", "\\^O",   "\\v{s}",    "\\v{r}",
      "\\'r",      "\\'R"};
  // Entry i belongs to code 0x80 + i, so 0x96 is entry 22, \accent23u. The codes 0x80 to 0xAB are
  // 44, and a shorter list must stop the test here, before the loop reads past its end.
  ASSERT_EQ(sequences.size(), 44u);
  for (int code = 0x80; code <= 0xAB; ++code) {
    const Encoded result = encode(1, bytes({code}));
    EXPECT_EQ(result.output, sequences[code - 0x80]) << code;
    EXPECT_EQ(result.unconvertible, 0u);
  }
}

struct EncodeCase {
  const char* what;
  int inputPage;
  std::string input;
  std::string expected;
  std::uint64_t unconvertible;
};

TEST(TeXEncoderTest, RawBytesAndCounting) {
  // A byte can be both written as a letter and counted as unconvertible: 0x80 from page 2 comes
  // out as \v{C} and still counts 1, while the same byte as TeX input counts 0.
  const std::vector<EncodeCase> cases = {
      {"letters and ASCII in order", 1, bytes({0x80, 'a', 0x96}), "\\v{C}a\\accent23u", 0},
      {"page 3 byte without a letter", 3, bytes({0xE6}), bytes({0xE6}), 1},
      {"page 2 byte 0x80 is looked up raw", 2, bytes({0x80}), "\\v{C}", 1},
      {"a raw NUL is written and not counted", 2, bytes({0, 'x'}), bytes({0, 'x'}), 0},
      {"TeX input: NUL and high codes pass uncounted", 0, bytes({0, 0xE6, 0xFF}),
       bytes({0, 0xE6, 0xFF}), 0},
      {"TeX input: a raw letter code is a letter", 0, bytes({0x80}), "\\v{C}", 0},
  };
  for (const EncodeCase& c : cases) {
    const Encoded result = encode(c.inputPage, c.input);
    EXPECT_EQ(result.output, c.expected) << c.what;
    EXPECT_EQ(result.unconvertible, c.unconvertible) << c.what;
  }
}

TEST(TeXEncoderTest, ALongBlockIsWrittenInRunsOfAtMostABlock) {
  // 6000 ten-byte sequences, then a letter of five bytes and one of one.
  std::string block(6000, static_cast<char>(0x96));
  block += bytes({0x80, 'x'});
  const Encoded result = encode(1, block);
  std::string expected;
  for (int i = 0; i < 6000; ++i) expected += "\\accent23u";
  expected += "\\v{C}x";
  EXPECT_EQ(result.output, expected);
  // Written as soon as more than 59988 bytes wait: after 5999 sequences.
  EXPECT_EQ(result.writes, (std::vector<std::size_t>{59990, 10 + 5 + 1}));
}

TEST(TeXEncoderTest, PlainTextIsCopiedWholeUpToTheFlushPoint) {
  // ASCII words are copied eight bytes at a time; the flush still falls
  // right after the byte that crosses the threshold.
  const std::string text(2 * kBlockSize + 5, 'a');
  const Encoded result = encode(3, text);
  EXPECT_EQ(result.output, text);
  // Each byte gives one byte, so the first two writes are one more than the threshold and the
  // third is the remainder. Copying by whole groups of eight alone would first pass 59988 at
  // 59992, not at the 59989 expected here.
  EXPECT_EQ(result.writes, (std::vector<std::size_t>{kFlushThreshold + 1, kFlushThreshold + 1,
                                                     text.size() - 2 * (kFlushThreshold + 1)}));
}

}  // namespace
}  // namespace tranko
