// The program's fused kernels against the reference functions run one after
// another (decoder, passes, encoder), on random text in every page pair and
// option set: first the kernels on a block in process, then the built
// program on a file of several blocks.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "codepages/fused_conversion.h"
#include "reference/reference_kernels.h"
#include "run/buffers.h"
#include "run/conversion.h"
#include "run/conversion_tables.h"
#include "support/tool_test.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_encoder.h"

namespace tranko {
namespace {

using testing::readFile;
using testing::writeFile;

// Text that exercises every path: ASCII runs, letters and other bytes of
// every page, NUL, byte 248, TeX fragments with braces and separators, and
// UTF-8: letters precomposed and decomposed, characters of every length, and
// malformed sequences of every kind.
std::string randomText(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> fragments = {"\\v{C}",
                                                     "\\v c",
                                                     "\\'{\\i}",
                                                     "\\'\\i ",
                                                     "\\softd{}",
                                                     "\\softL",
                                                     "\\accent23u",
                                                     "\\accent'27U",
                                                     "\\accent\"17u",
                                                     "\\accent 19e",
                                                     "\\^o",
                                                     "\\^a",
                                                     "\\\"{a}",
                                                     "\\hbox ",
                                                     "\\v{x}{}",
                                                     "{}",
                                                     "\\\\",
                                                     "\r\n",
                                                     "  ",
                                                     "\t",
                                                     "\\r{u}",
                                                     "\\r U",
                                                     "\xC5\xBE",
                                                     "\xC3\xA1",
                                                     "z\xCC\x8C",
                                                     "u\xCC\x8A",
                                                     "O\xCC\x82",
                                                     "x\xCC\x8C",
                                                     "\xCC\x81",
                                                     "\xE2\x80\x9E",
                                                     "\xE2\x80\x93",
                                                     "\xF0\x9F\x98\x80",
                                                     "\xEF\xBB\xBF",
                                                     "\xC0\xAF",
                                                     "\xED\xA0\x80",
                                                     "\xE2\x82",
                                                     "\xF4\x90\x80\x80",
                                                     "\x80",
                                                     "\xFF",
                                                     "\xC2\xA0"};
  std::string text = "x";  // no byte order mark at the start
  while (text.size() < size) {
    switch (random() % 8) {
      case 0:
        text += fragments[random() % fragments.size()];
        break;
      case 1:
        text += static_cast<char>(128 + random() % 128);
        break;
      case 2:
        text += static_cast<char>(random() % 256);
        break;
      default:
        text += static_cast<char>(32 + random() % 95);
    }
  }
  text.resize(size);
  return text;
}

// Every page pair with every set of the options u, l and a.
std::vector<RunSettings> everyConversion() {
  std::vector<RunSettings> all;
  for (int inputPage = 0; inputPage < kPageCount; ++inputPage) {
    for (int outputPage = 0; outputPage < kPageCount; ++outputPage) {
      for (int options = 0; options < 8; ++options) {
        RunSettings settings;
        settings.inputPage = static_cast<std::uint8_t>(inputPage);
        settings.outputPage = static_cast<std::uint8_t>(outputPage);
        settings.upper = options & 1;
        settings.lower = options & 2;
        settings.alphabet = options & 4;
        all.push_back(settings);
      }
    }
  }
  return all;
}

std::vector<std::string> argumentsOf(const RunSettings& settings) {
  const auto page = [](std::uint8_t id) {
    std::string value = ":";
    value += kPageNames[id].names[0];
    return value;
  };
  std::vector<std::string> args = {"-i" + page(settings.inputPage),
                                   "-o" + page(settings.outputPage), "in", "out"};
  if (settings.upper) args.push_back("-u");
  if (settings.lower) args.push_back("-l");
  if (settings.alphabet) args.push_back("-a");
  return args;
}

const auto* bytesOf(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// One block through the kernels the run uses, as the run calls them: the UTF-8
// kernel, or the TeX decoder for TeX input, then translateBytes or the
// sequence writer, called again after every flush.
reference::Conversion convertWithKernels(const RunSettings& settings, const std::string& text,
                                         KernelVariant variant) {
  const ConversionTables tables =
      buildConversionTables(settings.inputPage, settings.outputPage, settings.passes());
  std::span<const std::uint8_t> keys(bytesOf(text), text.size());
  std::vector<std::uint8_t> out(kBufferSize);
  reference::Conversion result;
  const auto take = [&](std::size_t produced) {
    EXPECT_LE(produced, kBlockSize);
    result.output.append(reinterpret_cast<const char*>(out.data()), produced);
  };
  if (settings.inputPage == kUtf8Page) {
    for (std::size_t position = 0; position < keys.size();) {
      const Utf8Converted converted =
          convertFromUtf8(tables.utf8, keys, position, false, out, kFlushThreshold, variant);
      position = converted.position;
      result.counts += converted.counts;
      take(converted.produced);
    }
    return result;
  }
  std::vector<std::uint8_t> work(text.size() + 8);
  if (settings.inputPage == kTeXPage) {
    const std::uint8_t rawHigh = settings.outputPage == kUtf8Page ? kRawTeXByte : 0;
    keys = {work.data(), decodeTeX(keys, 0, false, work.data(), rawHigh, variant).workCount};
  }
  if (isBytePage(settings.outputPage)) {
    result.output.resize(keys.size());
    result.counts = translateBytes(tables.fused, keys,
                                   reinterpret_cast<std::uint8_t*>(result.output.data()), variant);
    return result;
  }
  while (!keys.empty()) {
    const SequencesWritten written =
        writeSequences(tables.sequences, keys, out, kFlushThreshold, variant);
    take(written.produced);
    result.counts += written.counts;
    keys = keys.subspan(written.consumed);
  }
  return result;
}

// Every kernel variant the machine runs, each forced in turn.
TEST(ReferenceTest, KernelsAgreeWithTheBlockFunctionsOnEveryPagePairAndOption) {
  std::mt19937 random(2027);
  const std::string text = randomText(random, kBlockSize);
  for (RunSettings settings : everyConversion()) {
    settings.noCheck = true;
    reference::Conversion expected = reference::convert(settings, text);
    if (settings.outputPage == kTeXPage) expected.output.erase(0, kPreamble.size());
    for (const KernelVariant variant : availableKernelVariants()) {
      const std::string what =
          ::testing::PrintToString(argumentsOf(settings)) + " " + std::string(nameOf(variant));
      const reference::Conversion actual = convertWithKernels(settings, text, variant);
      ASSERT_EQ(actual.counts, expected.counts) << what;
      ASSERT_EQ(actual.output, expected.output) << what;
    }
  }
}

using ReferenceE2E = testing::ToolTest;

TEST_F(ReferenceE2E, TheProgramAgreesWithTheBlockFunctionsOnEveryPagePairAndOption) {
  std::mt19937 random(2026);
  const std::string text = randomText(random, 2 * 60000 + 4321);
  writeFile(file("in"), text);
  for (const RunSettings& settings : everyConversion()) {
    const std::vector<std::string> args = argumentsOf(settings);
    const std::string what = ::testing::PrintToString(args);
    const reference::Conversion expected = reference::convert(settings, text);
    std::ostringstream messages;
    const int status = reportCounts(expected.counts, settings.outputPage, false, messages);
    const auto result = tranko(args);
    ASSERT_EQ(result.status, status) << what;
    ASSERT_EQ(result.output, messages.str()) << what;
    const std::string produced = readFile(file(result.status == 6 ? "TRANKO.#$-" : "out"));
    ASSERT_EQ(produced, expected.output) << what;
  }
}

}  // namespace
}  // namespace tranko
