// The program's fused kernels against a straightforward conversion built
// here from the block functions one after another (decoder, passes, encoder),
// on random text in every page pair and option combination.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "codepages/byte_conversion.h"
#include "codepages/case_passes.h"
#include "run/conversion.h"
#include "support/run_tool.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_encoder.h"

namespace tranko {
namespace {

using testing::readFile;
using testing::runTool;
using testing::ScratchDirectory;
using testing::writeFile;

// Converts the same random text twice, once in this process with the block functions and once with
// the built program, and requires equal bytes, messages and status. In the reference, one RunState
// carries the files, tables, buffers and counts from step to step: refill, decode, case and
// alphabet passes, encode. The test repeats this for pages 0 to 6 on both sides and the eight
// option sets.
struct Reference {
  std::string output;
  std::string messages;
  int status;
};

Reference referenceConversion(const RunSettings& settings, const std::string& inputPath,
                              const std::string& outputPath) {
  RunState state;
  EXPECT_TRUE(reserveBuffers(state));
  // Page 0 is TeX, which has its own decoder and encoder below, so byte tables are built only for
  // the other pages.
  if (settings.inputPage != 0) state.decode = buildDecodeTable(settings.inputPage);
  if (settings.outputPage != 0) {
    state.encode = buildEncodeTable(settings.outputPage);
    state.outputLetters = buildLetterByteTable(settings.outputPage);
  }
  state.inputFile = ::open(inputPath.c_str(), O_RDONLY);
  state.temporaryFile = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Seeking to the end yields the file size. The file must then be rewound, or refill would start
  // reading at the end.
  state.remaining = static_cast<std::uint64_t>(::lseek(state.inputFile, 0, SEEK_END));
  ::lseek(state.inputFile, 0, SEEK_SET);
  // Has to come before the loop, so that the definitions stand ahead of the converted text.
  if (settings.outputPage == 0) {
    EXPECT_TRUE(writePreamble(state, settings));
  }
  // The search for the end of a preamble needs text in the buffer, so the first block is loaded
  // before the loop.
  if (state.remaining > 0) {
    EXPECT_TRUE(refill(state, settings));
  }
  if (!settings.noCheck) {
    if (const auto end = findPreambleEnd(state)) state.position = *end;
  }
  // The second condition keeps the loop going when the file is fully read but bytes still wait
  // between position and fill, as with a short file that the first refill took whole.
  while (state.remaining > 0 || state.position < state.fill) {
    if (state.remaining > 0) {
      EXPECT_TRUE(refill(state, settings));
    }
    if (settings.inputPage == 0) {
      decodeTeXBlock(state);
    } else {
      decodeBlock(state);
    }
    // With both options set neither pass runs, since they cancel. The passes work on decoded text
    // and so must stand between decoder and encoder.
    if (settings.upper && !settings.lower) upperPass(state);
    if (settings.lower && !settings.upper) lowerPass(state);
    if (settings.alphabet) alphabetPass(state);
    EXPECT_TRUE(settings.outputPage == 0 ? encodeTeXBlock(state, settings)
                                         : encodeBlock(state, settings));
  }
  std::ostringstream messages;
  const int status = reportCounts(state, messages);
  return {readFile(outputPath), messages.str(), status};
}

// Text that exercises every path: ASCII runs, letters and other bytes of
// every page, NUL, byte 248, and TeX fragments with braces and separators.
std::string randomText(std::mt19937& random, std::size_t size) {
  // Covers accents with and without braces, \accent numbers in decimal, octal and hexadecimal, and
  // separators that may follow a command.
  static const std::vector<std::string> fragments = {
      "\\v{C}",        "\\v c",        "\\'{\\i}",    "\\'\\i ",
      "\\softd{}",     "\\softL",      "\\accent23u", "\\accent'27U",
      "\\accent\"17u", "\\accent 19e", "\\^o",        "\\^a",
      "\\\"{a}",       "\\hbox ",      "\\v{x}{}",    "{}",
      "\\\\",          "\r\n",         "  ",          "\t"};
  std::string text;
  while (text.size() < size) {
    // Cases 0 to 2 come up once in eight each. The other five values give printable ASCII, 32 to
    // 126, which produces the plain runs between special bytes.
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
  // The last fragment may overshoot the size, so the text can end in the middle of a TeX command.
  text.resize(size);
  return text;
}

TEST(FastPathsE2E, AgreeWithTheBlockFunctionsOnEveryPagePairAndOption) {
  ScratchDirectory dir;
  std::mt19937 random(2026);
  // Two blocks of 60000 and a partial one, so sequences can fall across block borders.
  const std::string text = randomText(random, 2 * 60000 + 4321);
  writeFile(dir.file("in"), text);
  for (int inputPage = 0; inputPage <= 6; ++inputPage) {
    for (int outputPage = 0; outputPage <= 6; ++outputPage) {
      // The three bits select the options: 5, for example, is 1 + 4 and means -u with -a.
      for (int options = 0; options < 8; ++options) {
        RunSettings settings;
        settings.inputPage = static_cast<std::uint8_t>(inputPage);
        settings.outputPage = static_cast<std::uint8_t>(outputPage);
        settings.upper = options & 1;
        settings.lower = options & 2;
        settings.alphabet = options & 4;
        std::vector<std::string> args = {"-i" + std::to_string(inputPage),
                                         "-o" + std::to_string(outputPage), "in", "out"};
        if (settings.upper) args.push_back("-u");
        if (settings.lower) args.push_back("-l");
        if (settings.alphabet) args.push_back("-a");
        const std::string what = ::testing::PrintToString(args);

        const Reference expected = referenceConversion(settings, dir.file("in"), dir.file("ref"));
        const auto result = runTool(args, {.directory = dir.path()});
        ASSERT_EQ(result.status, expected.status) << what;
        ASSERT_EQ(result.output, expected.messages) << what;
        // After status 6 the result is under the temporary name, so the status, already checked
        // above, decides which file to read.
        const std::string produced = readFile(dir.file(result.status == 6 ? "TRANKO.#$-" : "out"));
        ASSERT_EQ(produced, expected.output) << what;
      }
    }
  }
}

}  // namespace
}  // namespace tranko
