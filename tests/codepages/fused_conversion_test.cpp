/*
 * Checks the fused kernel, which converts a block between byte pages in one pass over a single
 * table. convertBlock runs the reference decoder and encoder first, then every available kernel
 * variant on the same input, and expects equal output and counts. The tests compare only the
 * reference result with their fixed values, which covers the variants through that agreement.
 */
#include "codepages/fused_conversion.h"

#include <gtest/gtest.h>

#include "reference/reference_kernels.h"
#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::bytes;

struct Converted {
  std::string output;
  CharacterCounts counts;
};

// A block between two byte pages through the fused kernel of each variant,
// and through the reference decoder and encoder, which must all agree.
Converted convertBlock(int inputPage, int outputPage, const std::string& input) {
  const PageTables pages =
      buildPageTables(static_cast<std::uint8_t>(inputPage), static_cast<std::uint8_t>(outputPage));
  // A view of the caller's bytes, not a copy. They are read as unsigned so that bytes from 128 up
  // stay positive as table indexes.
  const std::span<const std::uint8_t> keys(reinterpret_cast<const std::uint8_t*>(input.data()),
                                           input.size());
  std::vector<std::uint8_t> work(input.size());
  reference::decodeBlock(pages.decode, keys, work.data());
  // The output gets its full size beforehand because the kernels write through a bare pointer and
  // cannot grow the string.
  Converted plain{std::string(input.size(), '\0'), {}};
  // The encoder gets the original bytes along with the codes, since a byte with no letter decodes
  // to 0 and its value can only come from the input.
  plain.counts = reference::encodeBlock(pages, work, keys.data(),
                                        reinterpret_cast<std::uint8_t*>(plain.output.data()));
  const FusedTable table = buildFusedTable(pages, {});
  for (const KernelVariant variant : availableKernelVariants()) {
    SCOPED_TRACE(nameOf(variant));
    // A fresh buffer for each variant, so that bytes left by the one before cannot hide a missing
    // write.
    Converted fused{std::string(input.size(), '\0'), {}};
    fused.counts =
        translateBytes(table, keys, reinterpret_cast<std::uint8_t*>(fused.output.data()), variant);
    EXPECT_EQ(fused.output, plain.output);
    EXPECT_EQ(fused.counts, plain.counts);
  }
  return plain;
}

struct ByteCase {
  const char* what;
  int inputPage;
  int outputPage;
  std::string input;
  std::string expected;
  std::uint64_t nonAlphabet;
  std::uint64_t collisions;
};

TEST(FusedConversionTest, Cases) {
  const std::vector<ByteCase> cases = {
      {"a letter of page 1 in page 2", 1, 2, bytes({0x80}), bytes({0xAC}), 0, 0},
      {"no letter in page 1, no letter in page 2", 1, 2, bytes({0xC4}), bytes({0xC4}), 1, 0},
      {"no letter in page 2, reads as C with caron in page 1", 2, 1, bytes({0x80}), bytes({0x80}),
       1, 1},
      {"C and R with caron from page 2 to page 5", 2, 5, bytes({0xAC, 0xFC}), bytes({0xAB, 0xFD}),
       0, 0},
      {"NUL passes, counts, never collides", 3, 2, bytes({0, 'a', 0}), bytes({0, 'a', 0}), 2, 0},
      {"ASCII is never counted", 4, 6, "Hello, 123 ~\x7f\t\r\n", "Hello, 123 ~\x7f\t\r\n", 0, 0},
      {"page 3 to page 4", 3, 4, bytes({0xC8, 'x', 0xF9}), bytes({0xE3, 'x', 0xCA}), 0, 0},
      {"the raw byte passed is the one at the same place", 2, 3,
       bytes({'x', 'y', 0xAC, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 0x80}),
       bytes({'x', 'y', 0xC8, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 0x80}), 2, 0},
  };
  for (const ByteCase& c : cases) {
    // Nests with the trace in convertBlock, so a mismatch there names both the case and the
    // variant.
    SCOPED_TRACE(c.what);
    const Converted result = convertBlock(c.inputPage, c.outputPage, c.input);
    EXPECT_EQ(result.output, c.expected);
    EXPECT_EQ(result.counts.nonAlphabet, c.nonAlphabet);
    EXPECT_EQ(result.counts.collisions, c.collisions);
  }
}

TEST(FusedConversionTest, PageOneToItselfCountsOnlyTheBytesOutsideTheAlphabet) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const Converted result = convertBlock(1, 1, all);
  EXPECT_EQ(result.output, all);
  // 256 - 172 = 84 high bytes and the NUL make 85.
  EXPECT_EQ(result.counts.nonAlphabet, 1u + (256 - 172));  // NUL and 172 to 255
  EXPECT_EQ(result.counts.collisions, 0u);
}

TEST(FusedConversionTest, CountsOfMoreBytesThanAPackedFieldHolds) {
  // Ten bytes past the limit, so a kernel has to move its packed counts into the wider total
  // before the end; a field left to overflow would give a count that is too small.
  const std::string many(kMostBytesPerCount + 10, '\0');  // every NUL counts once
  EXPECT_EQ(convertBlock(3, 2, many).counts.nonAlphabet, many.size());
}

}  // namespace
}  // namespace tranko
