// Every fast kernel against the portable one, call by call, on random text
// cut at random lengths and alignments, with random flush points and with
// more input to come or not: each call must give the same bytes, the same
// counts and stop at the same place. Inputs and outputs sit in buffers of
// exactly the size the contracts allow, so that the sanitizer build sees any
// access beyond them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codepages/fused_conversion.h"
#include "codepages/kernel_variant.h"
#include "codepages/line_ends.h"
#include "convert/conversion_tables.h"
#include "reference/random_text.h"
#include "tex/tex_decoder.h"

namespace tranko {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<KernelVariant> fastVariants() {
  std::vector<KernelVariant> fast;
  for (const KernelVariant variant : availableKernelVariants()) {
    if (variant != KernelVariant::Portable) fast.push_back(variant);
  }
  return fast;
}

// A piece of the text at a random place, of a random length up to `most`.
Bytes piece(std::mt19937& random, const std::string& text, std::size_t most) {
  const std::size_t length = random() % (most + 1);
  const std::size_t start = random() % (text.size() - length + 1);
  return Bytes(text.begin() + static_cast<std::ptrdiff_t>(start),
               text.begin() + static_cast<std::ptrdiff_t>(start + length));
}

// No replacement, the nearest form, the nearest or a fill text, and an empty fill.
std::vector<LackingRule> lackingRules() {
  LackingRule nearest{.nearest = true};
  LackingRule both{.nearest = true, .fill = true, .fillText = sequenceOf("[?]")};
  LackingRule dropped{.fill = true};
  return {LackingRule{}, nearest, both, dropped};
}

std::size_t randomFlush(std::mt19937& random) {
  return random() % 4 == 0 ? 60000 - 12 : random() % 600;
}

struct Conversion {
  std::uint8_t inputPage;
  std::uint8_t outputPage;
  Passes passes;
};

std::vector<Conversion> everyConversion() {
  std::vector<Conversion> all;
  for (std::uint8_t in = 0; in < kKernelPageCount; ++in) {
    for (std::uint8_t out = 0; out < kKernelPageCount; ++out) {
      for (int options = 0; options < 8; ++options) {
        all.push_back(
            {in,
             out,
             {options & 1 ? true : false, options & 2 ? true : false, options & 4 ? true : false}});
      }
    }
  }
  return all;
}

class KernelVariantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fastVariants().empty()) GTEST_SKIP() << "this processor runs the portable kernels only";
  }
  std::mt19937 random{15};
  const std::string text = reference::randomText(random, 20000);
  // Bytes above 127 alone, whose sequences are long: flushes come often.
  const std::string high = [this] {
    std::string bytes(4000, '\0');
    for (char& b : bytes) b = static_cast<char>(128 + random() % 128);
    return bytes;
  }();
};

TEST_F(KernelVariantsTest, ByteKernel) {
  for (const Conversion& c : everyConversion()) {
    if (!isBytePage(c.outputPage) || c.inputPage == kUtf8Page) continue;
    const ConversionTables tables = buildConversionTables(c.inputPage, c.outputPage, c.passes);
    for (int round = 0; round < 20; ++round) {
      const Bytes keys = piece(random, text, 200);
      Bytes expected(keys.size());
      const CharacterCounts counts =
          translateBytes(tables.fused, keys, expected.data(), KernelVariant::Portable);
      for (const KernelVariant variant : fastVariants()) {
        Bytes out(keys.size());
        ASSERT_EQ(translateBytes(tables.fused, keys, out.data(), variant), counts);
        ASSERT_EQ(out, expected) << nameOf(variant);
      }
    }
  }
}

TEST_F(KernelVariantsTest, SequenceWriter) {
  const std::vector<LackingRule> rules = lackingRules();
  std::size_t number = 0;
  for (const Conversion& c : everyConversion()) {
    if (isBytePage(c.outputPage) || c.inputPage == kUtf8Page) continue;
    const LackingRule& rule = rules[number++ % rules.size()];
    const ConversionTables tables =
        buildConversionTables(c.inputPage, c.outputPage, c.passes, rule);
    for (int round = 0; round < 20; ++round) {
      const Bytes keys = piece(random, round % 2 == 0 ? text : high, 1000);
      const std::size_t flushAt = randomFlush(random);
      for (const KernelVariant variant : fastVariants()) {
        std::span<const std::uint8_t> left(keys);
        while (!left.empty()) {
          Bytes expected(flushAt + 16);
          Bytes out(flushAt + 16);
          const SequencesWritten portable =
              writeSequences(tables.sequences, left, expected, flushAt, KernelVariant::Portable);
          const SequencesWritten fast =
              writeSequences(tables.sequences, left, out, flushAt, variant);
          ASSERT_EQ(fast.consumed, portable.consumed) << nameOf(variant);
          ASSERT_EQ(fast.produced, portable.produced) << nameOf(variant);
          ASSERT_EQ(fast.counts, portable.counts) << nameOf(variant);
          out.resize(fast.produced);
          expected.resize(portable.produced);
          ASSERT_EQ(out, expected) << nameOf(variant);
          left = left.subspan(portable.consumed);
        }
      }
    }
  }
}

TEST_F(KernelVariantsTest, Utf8Input) {
  for (std::uint8_t outputPage = 0; outputPage < kKernelPageCount; ++outputPage) {
    for (const Passes passes : {Passes{}, Passes{.upper = true, .alphabet = true}}) {
      for (const LackingRule& rule : lackingRules()) {
        const ConversionTables tables = buildConversionTables(kUtf8Page, outputPage, passes, rule);
        for (int round = 0; round < 100; ++round) {
          const Bytes input = piece(random, text, 300);
          const bool moreInput = random() % 2 == 0;
          const std::size_t flushAt = randomFlush(random);
          std::size_t position = input.empty() ? 0 : random() % input.size();
          for (const KernelVariant variant : fastVariants()) {
            for (std::size_t at = position;;) {
              Bytes expected(flushAt + 16);
              Bytes out(flushAt + 16);
              const Utf8Converted portable = convertFromUtf8(
                  tables.utf8, input, at, moreInput, expected, flushAt, KernelVariant::Portable);
              const Utf8Converted fast =
                  convertFromUtf8(tables.utf8, input, at, moreInput, out, flushAt, variant);
              ASSERT_EQ(fast.position, portable.position) << nameOf(variant);
              ASSERT_EQ(fast.produced, portable.produced) << nameOf(variant);
              ASSERT_EQ(fast.counts, portable.counts) << nameOf(variant);
              out.resize(fast.produced);
              expected.resize(portable.produced);
              ASSERT_EQ(out, expected) << nameOf(variant);
              if (portable.position == at) break;  // the rest waits for more input
              at = portable.position;
            }
          }
        }
      }
    }
  }
}

TEST_F(KernelVariantsTest, TeXDecoder) {
  for (int round = 0; round < 3000; ++round) {
    // Long enough, now and then, for the block to end before the carry-over margin.
    const Bytes input = piece(random, text, round % 2 == 0 ? 300 : 40);
    const bool moreInput = random() % 2 == 0;
    const std::uint8_t rawHigh = random() % 2 == 0 ? kRawTeXByte : 0;
    const std::size_t position = input.empty() ? 0 : random() % input.size();
    Bytes expected(input.size() + 8);
    const TeXDecoded portable =
        decodeTeX(input, position, moreInput, expected.data(), rawHigh, KernelVariant::Portable);
    expected.resize(portable.workCount);
    for (const KernelVariant variant : fastVariants()) {
      Bytes work(input.size() + 8);
      const TeXDecoded fast = decodeTeX(input, position, moreInput, work.data(), rawHigh, variant);
      ASSERT_EQ(fast.position, portable.position) << nameOf(variant);
      work.resize(fast.workCount);
      ASSERT_EQ(work, expected) << nameOf(variant);
    }
  }
}

}  // namespace
}  // namespace tranko

namespace tranko {
namespace {

// Text of CRs, LFs and letters in every order, CR LF text and LF text,
// written in random pieces into random room: every variant gives, piece by
// piece, the bytes and the stops of the portable code, and all the pieces
// together give the text converted whole; the check that nothing changes
// says so exactly when the whole is the text.
TEST(LineEndVariants, WriteLineEnds) {
  std::mt19937 random{22};
  for (int round = 0; round < 3000; ++round) {
    Bytes text(1 + random() % 400);
    const int kind = round % 3;  // mixed, CR LF text, LF text
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char mixed[] = {'\r', '\n', 'a', '\r', '\n', 'b', 'c'};
      text[i] =
          static_cast<std::uint8_t>(kind == 0 ? mixed[random() % 7] : "abcdefgh"[random() % 8]);
    }
    if (kind != 0) {
      for (std::size_t i = random() % 40; i + 1 < text.size(); i += 1 + random() % 40) {
        if (kind == 1) text[i++] = '\r';
        text[i] = '\n';
      }
    }
    for (const LineEnd target : {LineEnd::Lf, LineEnd::CrLf, LineEnd::Cr}) {
      for (const bool afterCr : {false, true}) {
        Bytes whole(2 * text.size());
        LineEndState wholeState{afterCr};
        whole.resize(convertLineEnds(text, whole.data(), target, wholeState));
        for (const KernelVariant variant : availableKernelVariants()) {
          SCOPED_TRACE(std::string(nameOf(variant)) + " " + std::to_string(int(target)) + " " +
                       std::to_string(afterCr) + " " + std::string(text.begin(), text.end()));
          EXPECT_EQ(keepsLineEnds(text, target, {afterCr}, variant), whole == text);
          LineEndState state{afterCr};
          LineEndState portableState{afterCr};
          Bytes written;
          std::size_t done = 0;
          while (done < text.size()) {
            const Bytes rest(text.begin() + static_cast<std::ptrdiff_t>(done), text.end());
            const std::size_t capacity = 2 + random() % 300;
            Bytes out(capacity);
            Bytes portableOut(capacity);
            const LineEndsWritten got =
                writeLineEnds(rest, out.data(), capacity, target, state, variant);
            const LineEndsWritten expected =
                writeLineEnds(rest, portableOut.data(), capacity, target, portableState);
            ASSERT_EQ(got.consumed, expected.consumed);
            ASSERT_EQ(got.produced, expected.produced);
            ASSERT_GT(got.consumed, 0u);
            out.resize(got.produced);
            portableOut.resize(expected.produced);
            ASSERT_EQ(out, portableOut);
            ASSERT_EQ(state.afterCarriageReturn, portableState.afterCarriageReturn);
            written.insert(written.end(), out.begin(), out.end());
            done += got.consumed;
          }
          EXPECT_EQ(written, whole);
          EXPECT_EQ(state.afterCarriageReturn, wholeState.afterCarriageReturn);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tranko
