// The program's fused kernels against the reference functions run one after
// another (decoder, passes, encoder), on random text in every page pair and
// option set: first the kernels on a block in process, then the built
// program on a file of several blocks.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "api/tranko.h"
#include "codepages/fused_conversion.h"
#include "convert/buffers.h"
#include "convert/conversion_tables.h"
#include "convert/converter.h"
#include "reference/random_text.h"
#include "reference/reference_kernels.h"
#include "run/conversion.h"
#include "support/tool_test.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_encoder.h"

namespace tranko {
namespace {

using reference::randomText;
using testing::readFile;
using testing::writeFile;

// Every page pair the kernels convert, with every set of the options u, l and a.
std::vector<RunSettings> everyConversion() {
  std::vector<RunSettings> all;
  for (int inputPage = 0; inputPage < kKernelPageCount; ++inputPage) {
    for (int outputPage = 0; outputPage < kKernelPageCount; ++outputPage) {
      // The three low bits are the options: 5 is binary 101 and sets upper and alphabet. The value
      // 3 sets upper and lower together, so that combination is covered too.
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

// The command line that asks the program for these settings. The tests also print it as the label
// of a failure, so a failing case can be run by hand. Page ids index kPageNames directly.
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
  // The output buffer is used again by the next call, so its bytes are copied out at once. The
  // size check does not stop the run; it shows that a kernel stopped for a flush in time.
  const auto take = [&](std::size_t produced) {
    EXPECT_LE(produced, kBlockSize);
    result.output.append(reinterpret_cast<const char*>(out.data()), produced);
  };
  if (settings.inputPage == kUtf8Page) {
    // The kernel returns when the output buffer is due for a flush and reports where to go on.
    // Counts are per call and have to be added up.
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
    // With UTF-8 output a raw byte above 127 must stay recognisable among the codes, so the
    // decoder writes a mark for it; for other pages it is given 0. The reference makes the same
    // distinction.
    const std::uint8_t rawHigh = settings.outputPage == kUtf8Page ? kRawTeXByte : 0;
    // From here on the keys are the decoded codes in `work`, not the text, and their number is
    // what the decoder reports.
    keys = {work.data(), decodeTeX(keys, 0, false, work.data(), rawHigh, variant).workCount};
  }
  if (isBytePage(settings.outputPage)) {
    // A byte page takes one output byte per key, so the size is known beforehand and no flush is
    // needed.
    result.output.resize(keys.size());
    result.counts = translateBytes(tables.fused, keys,
                                   reinterpret_cast<std::uint8_t*>(result.output.data()), variant);
    return result;
  }
  // A key may become a sequence of several bytes, so a call can stop before the keys run out. The
  // loop drops the consumed ones and goes on with the rest.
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
  // Exactly one block, so the reference also decodes it in one go, with no tail carried over.
  const std::string text = randomText(random, kBlockSize);
  for (RunSettings settings : everyConversion()) {
    // The kernels see the text from its first byte and search for no preamble, so the reference
    // must not skip one either. The loop takes its settings by value to allow this change.
    settings.noCheck = true;
    reference::Conversion expected = reference::convert(settings, text);
    // The reference starts TeX output with the preamble, which the kernels called here do not
    // write.
    if (settings.outputPage == kTeXPage) expected.output.erase(0, kPreamble.size());
    for (const KernelVariant variant : availableKernelVariants()) {
      const std::string what =
          ::testing::PrintToString(argumentsOf(settings)) + " " + std::string(nameOf(variant));
      const reference::Conversion actual = convertWithKernels(settings, text, variant);
      // The counts are compared first. A mismatch ends the test at once, so one fault does not
      // repeat its message for hundreds of settings.
      ASSERT_EQ(actual.counts, expected.counts) << what;
      ASSERT_EQ(actual.output, expected.output) << what;
    }
  }
}

// The C interface, fed the text in pieces of random sizes, from a byte to
// more than a block.
TEST(ReferenceTest, TheLibraryAgreesWithTheBlockFunctionsOnEveryPagePairAndOption) {
  std::mt19937 random(2028);
  // Two full blocks and a remainder, so that sequences can fall across block ends. The preamble
  // search stays on here, in the reference as well.
  const std::string text = randomText(random, 2 * kBlockSize + 4321);
  // Captures nothing, so it can be passed as a plain function pointer; the string to fill travels
  // through `context`. It returns 0, as the feed is expected to do.
  const auto keep = [](void* context, const unsigned char* bytes, std::size_t length) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
    return 0;
  };
  for (const RunSettings& settings : everyConversion()) {
    const std::string what = ::testing::PrintToString(argumentsOf(settings));
    const reference::Conversion expected = reference::convert(settings, text);
    const unsigned flags = (settings.upper ? TRANKO_UPPER : 0) |
                           (settings.lower ? TRANKO_LOWER : 0) |
                           (settings.alphabet ? TRANKO_ASCII : 0);
    tranko_converter* c =
        tranko_open(std::string(kPageNames[settings.inputPage].names[0]).c_str(),
                    std::string(kPageNames[settings.outputPage].names[0]).c_str(), flags);
    ASSERT_NE(c, nullptr) << what;
    std::string output;
    // Drawn once per converter: pieces of 1 to 64 bytes, which often split a sequence, or pieces
    // of up to three blocks. The last piece is cut to what is left.
    const std::size_t most = random() % 2 ? 64 : 3 * kBlockSize;
    for (std::size_t done = 0; done < text.size();) {
      const std::size_t piece = std::min<std::size_t>(1 + random() % most, text.size() - done);
      ASSERT_EQ(tranko_feed(c, text.data() + done, piece, keep, &output), 0) << what;
      done += piece;
    }
    // Finishing may still hand over held-back bytes through `keep`, so the output is compared only
    // afterwards. The counts must be fetched before the converter is closed.
    EXPECT_EQ(tranko_finish(c, keep, &output), statusOf(expected.counts)) << what;
    tranko_counts counts;
    tranko_get_counts(c, &counts);
    tranko_close(c);
    EXPECT_EQ(counts.non_alphabet, expected.counts.nonAlphabet) << what;
    EXPECT_EQ(counts.collisions, expected.counts.collisions) << what;
    EXPECT_EQ(counts.unconvertible, expected.counts.unconvertible) << what;
    ASSERT_EQ(output, expected.output) << what;
  }
}

using ReferenceE2E = testing::ToolTest;

TEST_F(ReferenceE2E, TheProgramAgreesWithTheBlockFunctionsOnEveryPagePairAndOption) {
  std::mt19937 random(2026);
  const std::string text = randomText(random, 2 * 60000 + 4321);
  // One input file serves all the runs; each run writes its output anew.
  writeFile(file("in"), text);
  for (const RunSettings& settings : everyConversion()) {
    const std::vector<std::string> args = argumentsOf(settings);
    const std::string what = ::testing::PrintToString(args);
    const reference::Conversion expected = reference::convert(settings, text);
    std::ostringstream messages;
    // The expected exit status and messages come from the reference's counts, so no message text
    // is repeated in the test.
    const int status = reportCounts(expected.counts, settings.outputPage, false, messages);
    const auto result = tranko(args);
    ASSERT_EQ(result.status, status) << what;
    ASSERT_EQ(result.output, messages.str()) << what;
    // With exit status 6 the converted text is looked for in TRANKO.#$- and not in the named
    // output file.
    const std::string produced = readFile(file(result.status == 6 ? "TRANKO.#$-" : "out"));
    ASSERT_EQ(produced, expected.output) << what;
  }
}

}  // namespace
}  // namespace tranko
