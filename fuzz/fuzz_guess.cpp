// The page guesser on any bytes: it must not crash, and it must give the same
// answer for a file, for the same bytes on standard input however they
// arrive, and for the first block of them handed to it directly; a
// conversion with the input page "auto" must be the conversion from the page
// it guessed, and one that is mixed, unknown or binary stops with status 2
// and one line before it creates anything.
//
// Byte 0 of the input sets the size of the stream's reads (1 to 16 bytes,
// or a whole block; bit 7), whether the text is repeated past a block (bit
// 6), and whether it is also converted (bit 5, into the page of byte 1); the
// rest is the text.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "convert/buffers.h"
#include "guess/page_guess.h"
#include "run/conversion.h"
#include "run/input.h"
#include "scratch_directory.h"

namespace {

std::string scratch;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

bool operator==(const tranko::guess::Guess& a, const tranko::guess::Guess& b) {
  return a.verdict == b.verdict && (a.verdict != tranko::guess::Verdict::Page || a.page == b.page);
}

// What -i:auto guesses: the converter's guess of the first block read.
tranko::guess::Guess guessFirstBlock(const tranko::RunSettings& settings, tranko::RunState& state) {
  tranko::ConverterOptions options;
  options.inputPage = options.outputPage = tranko::kAutoPage;
  state.converter.start(options);
  if (state.moreInput() && !tranko::readBlock(state, settings)) return {};
  return state.converter.guessInput();
}

tranko::guess::Guess guessFile(const std::string& text) {
  tranko::RunSettings settings;
  settings.inputName = scratch + "/in";
  std::ofstream(settings.inputName, std::ios::binary) << text;
  tranko::RunState state;
  tranko::OpenFile input;
  if (!tranko::reserveBuffers(state) || !tranko::openInputFile(settings, state, input)) {
    std::abort();
  }
  const tranko::guess::Guess guess = guessFirstBlock(settings, state);
  check(state.failure.message.empty(), "a file that cannot be read");
  return guess;
}

tranko::guess::Guess guessStream(const std::string& text, std::size_t piece) {
  tranko::RunSettings settings;
  settings.inputName = tranko::kStandardStream;
  tranko::RunState state;
  if (!tranko::reserveBuffers(state)) std::abort();
  state.streamInput = true;
  std::size_t delivered = 0;
  state.read = [&](std::span<std::uint8_t> into) -> ssize_t {
    const std::size_t n = std::min({piece, into.size(), text.size() - delivered});
    std::memcpy(into.data(), text.data() + delivered, n);
    delivered += n;
    return static_cast<ssize_t>(n);
  };
  const tranko::guess::Guess guess = guessFirstBlock(settings, state);
  check(state.failure.message.empty(), "a stream that cannot be read");
  return guess;
}

struct Converted {
  int status;
  std::string message;
  std::string output;
};

Converted convertWith(const std::string& text, std::uint8_t inputPage, std::uint8_t outputPage) {
  tranko::RunSettings settings;
  settings.inputName = scratch + "/in";
  settings.outputName = scratch + "/out";
  settings.temporaryPath = scratch + "/" + tranko::kTemporaryName;
  settings.inputPage = inputPage;
  settings.outputPage = outputPage;
  std::ofstream(settings.inputName, std::ios::binary) << text;
  std::filesystem::remove(settings.outputName);
  std::filesystem::remove(settings.temporaryPath);
  tranko::RunState state;
  if (!tranko::reserveBuffers(state)) std::abort();
  std::ostringstream message;
  Converted converted{tranko::convertFile(settings, state, message), message.str(), {}};
  std::ifstream result(
      std::filesystem::exists(settings.outputName) ? settings.outputName : settings.temporaryPath,
      std::ios::binary);
  converted.output.assign(std::istreambuf_iterator<char>(result), {});
  return converted;
}

void checkGuessedConversion(const std::string& text, const tranko::guess::Guess& guess,
                            std::uint8_t output) {
  const std::uint8_t outputPage = output % tranko::kPageCount;
  const Converted automatic = convertWith(text, tranko::kAutoPage, outputPage);
  if (guess.verdict == tranko::guess::Verdict::Mixed ||
      guess.verdict == tranko::guess::Verdict::Unknown ||
      guess.verdict == tranko::guess::Verdict::Binary) {
    check(automatic.status == 2, "a failed guess that does not stop with status 2");
    check(automatic.message.ends_with("give the page with -i.\r\n") &&
              automatic.message.find('\n') + 1 == automatic.message.size(),
          "a failed guess that does not say so in one line");
    check(!std::filesystem::exists(scratch + "/out") &&
              !std::filesystem::exists(scratch + "/" + tranko::kTemporaryName),
          "a failed guess that created a file");
    return;
  }
  const std::uint8_t inputPage =
      guess.verdict == tranko::guess::Verdict::Page ? guess.page : tranko::kUtf8Page;
  const Converted given = convertWith(text, inputPage, outputPage);
  const std::size_t firstLine = automatic.message.find('\n');
  check(firstLine != std::string::npos && automatic.message.starts_with("Input page: "),
        "a guessed conversion that does not name its page first");
  check(automatic.status == given.status && automatic.output == given.output &&
            automatic.message.substr(firstLine + 1) == given.message,
        "a guessed conversion that differs from the conversion from its page");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = tranko::fuzzing::makeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::size_t piece = (data[0] & 0x80) ? tranko::kBlockSize : 1 + (data[0] & 15);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A short input stands for a long text too: its bytes repeated past a block.
  if (data[0] & 0x40) {
    while (!text.empty() && text.size() <= tranko::kBlockSize) text += text;
    text.resize(std::min(text.size(), tranko::kBlockSize + 4096));
  }

  const std::size_t head = std::min(text.size(), tranko::kBlockSize);
  const tranko::guess::Guess direct = tranko::guess::guessPage(
      {reinterpret_cast<const std::uint8_t*>(text.data()), head}, head < tranko::kBlockSize);
  check(guessFile(text) == direct, "a file guessed otherwise than its first block");
  check(guessStream(text, piece) == direct, "a stream guessed otherwise than the same file");
  check(!tranko::guess::guessName(direct).empty(), "a guess without a name");
  if ((data[0] & 0x20) && size > 1) checkGuessedConversion(text, direct, data[1]);
  return 0;
}
