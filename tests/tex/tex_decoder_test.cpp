#include "tex/tex_decoder.h"

#include <gtest/gtest.h>

#include "convert/buffers.h"
#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::bytes;

struct Decoded {
  std::string work;
  std::size_t position;
};

// Through the portable decoder, and every other variant, which must agree.
Decoded decode(const std::string& input, bool moreInput) {
  Decoded portable;
  for (const KernelVariant variant : availableKernelVariants()) {
    std::string work(input.size() + 8, '\0');
    const TeXDecoded decoded =
        decodeTeX({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, 0, moreInput,
                  reinterpret_cast<std::uint8_t*>(work.data()), 0, variant);
    work.resize(decoded.workCount);
    if (variant == KernelVariant::Portable) {
      portable = {work, decoded.position};
    } else {
      EXPECT_EQ(work, portable.work) << nameOf(variant);
      EXPECT_EQ(decoded.position, portable.position) << nameOf(variant);
    }
  }
  return portable;
}

struct DecodeCase {
  std::string input;
  std::string expected;
};

TEST(TeXDecoderTest, AccentFormsAndPassThrough) {
  const std::vector<DecodeCase> cases = {
      // Caron, with and without braces and separators.
      {"\\v{C}", bytes({0x80})},
      {"\\v C", bytes({0x80})},
      {"\\v\r\nC", bytes({0x80})},
      {"\\v\tC", "\\v\tC"},  // the tab is no separator, nor an argument
      {"\\v{d}", bytes({0x83})},
      {"\\v{L}\\v{l}\\v{t}", bytes({0x9C, 0x8C, 0x9F})},
      // Soft letters; an empty group after an accent is dropped.
      {"\\softd{}", bytes({0x83})},
      {"\\softd x", bytes({0x83, 'x'})},
      {"\\softL{}\\softl\\softt", bytes({0x9C, 0x8C, 0x9F})},
      {"\\softD{}", "\\softD{}"},
      // Acute, diaeresis, circumflex.
      {"\\'{\\i}\\'i\\'{i}", bytes({0xA1, 0xA1, 0xA1})},
      {"\\'\\i x", bytes({0xA1, ' ', 'x'})},
      {"\\\"u\\\"{O}", bytes({0x81, 0x99})},
      {"\\^o\\^{O}", bytes({0x93, 0xA7})},
      {"\\^a", "\\^a"},  // the circumflex exists only on o and O
      // \accent with its three number bases.
      {"\\accent23u\\accent23U", bytes({0x96, 0xA6})},
      {"\\accent'27u\\accent\"17U", bytes({0x96, 0xA6})},
      {"\\accent 20 e\\accent18e\\accent127a\\accent94o", bytes({0x88, 0x82, 0x84, 0x93})},
      {"\\accent 22 e", "\\accent 22 e"},
      {"\\accent19e", "\\accent19e"},
      {"\\accent", "\\accent"},
      {"\\accent  ", "\\accent  "},
      {"\\accent'", "\\accent'"},
      {"\\accent\"x", "\\accent\"x"},
      // Unresolved accents are copied; the empty group is dropped all the same.
      {"\\v{x}{}", "\\v{x}"},
      {"\\'\\ij", "\\'\\ij"},
      // Everything else passes unchanged.
      {"\\hbox  x", "\\hbox  x"},
      {"\\\\v{C}", "\\\\v{C}"},
      {"\\vC", "\\vC"},
      {"plain {} text", "plain {} text"},
      {bytes({0x80, 0xF8, 0}), bytes({0x80, 0xF8, 0})},
      // An accent at the very end of the file, with no argument left.
      {"x\\v", "x\\v"},
      {"x\\' ", "x\\' "},
      {"\\", "\\"},
  };
  for (const DecodeCase& c : cases) {
    const Decoded result = decode(c.input, false);
    EXPECT_EQ(result.work, c.expected) << c.input;
    EXPECT_EQ(result.position, c.input.size()) << c.input;
  }
}

TEST(TeXDecoderTest, AConstructCutByTheBufferEndIsCarriedOver) {
  for (const std::string construct : {"\\v{", "\\softd", "\\softd{", "\\accent2", "\\v ", "\\'"}) {
    const Decoded result = decode(std::string(300, 'a') + construct, true);  // the input goes on
    EXPECT_EQ(result.position, 300u) << construct;  // the block ends before the backslash
    EXPECT_EQ(result.work, std::string(300, 'a')) << construct;
  }
}

TEST(TeXDecoderTest, AConstructAsLongAsTheBufferIsTakenAsItStands) {
  const std::string word = "\\" + std::string(kBlockSize - 1, 'w');
  const Decoded result = decode(word, true);
  EXPECT_EQ(result.position, kBlockSize);
  EXPECT_EQ(result.work, word);
}

}  // namespace
}  // namespace tranko
