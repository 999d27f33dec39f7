// Whole conversions in process, through convertFile, for every pair of pages
// (TeX included, both ways) and every set of options, on random text.
//
// The input: byte 0 chooses the input page, byte 1 the output page (each
// among all pages, UTF-8 included), byte 2 the options (bit 0 u, bit 1 l,
// bit 2 a, bit 3 n, bit 4 b with UTF-8 output, bit 6 -t or --fill as byte 1
// divided by 10 says: -t, --fill= (empty), both with --fill=<?>, --fill=#;
// bit 7 --eol= as byte 0 divided by 10 says: lf, crlf, cr), byte 3 a write that fails
// (bit 7 set: the write numbered by bits 0 to 2, from 1, and every later one),
// bytes 4 and 5 where a block boundary is put for the second run; the rest is
// the text. Bit 5 of byte 2 also sends the text as a stream, in reads of 1 to
// 16 bytes as bits 3 to 6 of byte 3 say.
//
// Properties, besides no crash and no sanitizer report:
// - no write is larger than a block;
// - a failed write ends the run with status 6 and its message, and the
//   target keeps its old content; so does any other status 6; a status of 0
//   or 5 puts the result in place;
// - -v changes nothing but the lines it adds after the messages, and the
//   characters it names make exactly the kernels' counts;
// - TeX output never gives status 5 unless characters were written as
//   something else, and starts with the preamble;
// - with --eol, the output's line ends are all of the kind asked for;
// - every kernel variant the machine runs converts exactly as the portable
//   one does;
// - a stream converts exactly as the same bytes in a file do;
// - with option n, the output is the same wherever the block boundary falls:
//   the text is converted again behind padding that puts a boundary inside
//   it, and must come out the same behind the converted padding;
// - a result put in place converts back, without the case and alphabet
//   options: between byte pages, from a byte page to UTF-8 and back, and to
//   TeX and back when the text has no backslash and no brace.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "cli/run_settings.h"
#include "codepages/kernel_variant.h"
#include "codepages/letters.h"
#include "codepages/utf8.h"
#include "convert/buffers.h"
#include "run/conversion.h"
#include "run/run_state.h"
#include "scratch_directory.h"
#include "tex/preamble.h"

namespace {

std::string scratch;

// The text with every line end of the kind given, the plain way.
std::string withLineEnds(std::string_view text, tranko::LineEnd target) {
  if (target == tranko::LineEnd::Kept) return std::string(text);
  const std::string_view end = target == tranko::LineEnd::Lf   ? "\n"
                               : target == tranko::LineEnd::Cr ? "\r"
                                                               : "\r\n";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') {
      out += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += end;
  }
  return out;
}

// What the writes of the current conversion delivered.
std::string written;
std::size_t writes = 0;
std::size_t failingWrite = 0;  // 0: none fails
// The longest write the conversion allows: a block between the numbered
// pages with their line ends kept, whose writes are fixed; otherwise what
// the gathering holds, the most any output is written in.
std::size_t longestWrite = tranko::kBlockSize;

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) violated(what);
}

// Every write the run makes comes here, through the run's own write call:
// the bytes are kept in memory instead of going to the temporary file, and
// the write fails when the input asks for it.
ssize_t captureWrite(std::span<const std::uint8_t> bytes) {
  check(bytes.size() <= longestWrite, "a write longer than the output page allows");
  ++writes;
  if (failingWrite != 0 && writes >= failingWrite) {
    errno = ENOSPC;
    return -1;
  }
  written.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return static_cast<ssize_t>(bytes.size());
}

struct Outcome {
  int status = 0;
  std::string message;
  std::string output;
  tranko::CharacterCounts counts;
};

constexpr const char* kOldTarget = "old target";

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// With `piece` above 0 the text comes as standard input would, through the
// run's own read call, in reads of at most that many bytes.
Outcome convert(const tranko::RunSettings& settings, const std::string& text,
                std::size_t failing = 0, std::size_t piece = 0,
                tranko::KernelVariant variant = tranko::bestKernelVariant()) {
  writeFile(settings.inputName, text);
  writeFile(settings.outputName, kOldTarget);
  ::unlink(settings.temporaryPath.c_str());
  written.clear();
  writes = 0;
  failingWrite = failing;
  const bool fixedWrites = settings.inputPage <= tranko::kLastNumberedPage &&
                           settings.outputPage <= tranko::kLastNumberedPage &&
                           settings.lineEnd == tranko::LineEnd::Kept;
  longestWrite = fixedWrites ? tranko::kBlockSize : tranko::kGatheredBufferSize;

  tranko::RunState state;
  state.kernels = variant;
  if (!tranko::reserveBuffers(state)) std::abort();
  state.write = [](std::span<const std::uint8_t> bytes) { return captureWrite(bytes); };
  std::size_t delivered = 0;
  tranko::RunSettings run = settings;
  if (piece > 0) {
    run.inputName = tranko::kStandardStream;
    state.read = [&](std::span<std::uint8_t> into) -> ssize_t {
      const std::size_t n = std::min({piece, into.size(), text.size() - delivered});
      std::memcpy(into.data(), text.data() + delivered, n);
      delivered += n;
      return static_cast<ssize_t>(n);
    };
  }
  std::ostringstream message;
  Outcome outcome;
  outcome.status = tranko::convertFile(run, state, message);
  outcome.message = message.str();
  outcome.output = written;
  outcome.counts = state.converter.counts();

  const bool failed = failing != 0 && writes >= failing;
  if (settings.verbose && !failed) {
    check(state.converter.problems().counts() == outcome.counts,
          "-v names other characters than the kernels count");
  }
  check(outcome.status == 0 || outcome.status == 5 || outcome.status == 6, "an unknown status");
  if (failed) {
    check(outcome.status == 6, "a failed write that does not give status 6");
    check(outcome.message == "Write device error - space ?\r\n", "a failed write's message");
  }
  const bool inPlace = readFile(settings.outputName) != kOldTarget;
  const bool temporaryLeft = std::filesystem::exists(settings.temporaryPath);
  if (outcome.status == 6) {
    check(!inPlace && temporaryLeft, "status 6 with the result in place");
  } else {
    check(inPlace && !temporaryLeft, "status 0 or 5 without the result in place");
  }
  const bool replaced = outcome.counts.transliterated + outcome.counts.filled != 0;
  if (settings.outputPage == tranko::kTeXPage) {
    check(outcome.status != 5 || replaced, "a warning status for TeX output");
    if (!failed) {
      check(outcome.output.rfind(withLineEnds(tranko::kPreamble, settings.lineEnd), 0) == 0,
            "TeX output without the preamble");
    }
  }
  if (!failed && settings.lineEnd != tranko::LineEnd::Kept) {
    check(withLineEnds(outcome.output, settings.lineEnd) == outcome.output,
          "a line end of another kind than asked for");
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = tranko::fuzzing::makeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return -1;
  tranko::RunSettings settings;
  settings.inputPage = data[0] % tranko::kPageCount;
  settings.outputPage = data[1] % tranko::kPageCount;
  settings.upper = data[2] & 1;
  settings.lower = data[2] & 2;
  settings.alphabet = data[2] & 4;
  settings.noCheck = data[2] & 8;
  settings.byteOrderMark = (data[2] & 16) && settings.outputPage == tranko::kUtf8Page;
  if (data[2] & 64) {
    const int lacking = data[1] / tranko::kPageCount % 4;
    settings.transliterate = lacking == 0 || lacking == 2;
    if (lacking != 0) settings.fill = lacking == 1 ? "" : lacking == 2 ? "<?>" : "#";
  }
  if (data[2] & 128) {
    constexpr tranko::LineEnd kinds[] = {tranko::LineEnd::Lf, tranko::LineEnd::CrLf,
                                         tranko::LineEnd::Cr};
    settings.lineEnd = kinds[data[0] / tranko::kPageCount % 3];
  }
  const std::size_t failing = (data[3] & 0x80) ? (data[3] & 7) + 1 : 0;
  const std::size_t boundary = data[4] | (data[5] << 8);
  const std::size_t piece = (data[2] & 32) ? 1 + ((data[3] >> 3) & 15) : 0;
  const std::string text(reinterpret_cast<const char*>(data) + 6, size - 6);

  settings.inputName = scratch + "/in";
  settings.outputName = scratch + "/out";
  settings.temporaryPath = scratch + "/" + tranko::kTemporaryName;
  const Outcome first = convert(settings, text, failing, 0, tranko::KernelVariant::Portable);
  if (failing != 0) return 0;

  for (const tranko::KernelVariant variant : tranko::availableKernelVariants()) {
    if (variant == tranko::KernelVariant::Portable) continue;
    const Outcome fast = convert(settings, text, 0, 0, variant);
    check(fast.status == first.status && fast.counts == first.counts &&
              fast.output == first.output && fast.message == first.message,
          "a kernel variant converts otherwise than the portable one");
  }

  tranko::RunSettings verbose = settings;
  verbose.verbose = true;
  const Outcome named = convert(verbose, text);
  check(named.status == first.status && named.counts == first.counts &&
            named.output == first.output && named.message.starts_with(first.message),
        "-v changes the conversion");

  if (piece > 0) {
    const Outcome streamed = convert(settings, text, 0, piece);
    check(streamed.status == first.status && streamed.counts == first.counts &&
              streamed.output == first.output,
          "a stream converts otherwise than the same bytes in a file");
  }

  const bool toTeX = settings.outputPage == tranko::kTeXPage;
  const std::size_t head = (toTeX ? withLineEnds(tranko::kPreamble, settings.lineEnd).size() : 0) +
                           (settings.byteOrderMark ? tranko::kByteOrderMark.size() : 0);
  // A byte order mark counts only at the very start of UTF-8 and LaTeX input.
  const bool markFirst =
      (settings.inputPage == tranko::kUtf8Page || settings.inputPage == tranko::kLatexPage) &&
      text.starts_with(tranko::kByteOrderMark);
  if (settings.noCheck && !markFirst) {
    // The padding has no backslash, so it ends no construct of the text; no
    // option changes it. It puts the end of the first block `cut` bytes into
    // the text, or up to 100 bytes before it, where TeX input carries over.
    const std::size_t cut = 1 + boundary % (text.size() + 100);
    const std::size_t padding = cut < tranko::kBlockSize ? tranko::kBlockSize - cut : 0;
    static const std::string dots(tranko::kBlockSize, '.');
    const Outcome padded = convert(settings, dots.substr(0, padding) + text);
    check(padded.status == first.status, "the status depends on the block boundary");
    check(padded.counts == first.counts, "the counts depend on the block boundary");
    check(padded.output.size() == first.output.size() + padding &&
              padded.output.compare(0, head, first.output, 0, head) == 0 &&
              std::memcmp(padded.output.data() + head, dots.data(), padding) == 0 &&
              padded.output.compare(head + padding, std::string::npos, first.output, head) == 0,
          "the output depends on the block boundary");
  }

  const bool plain = !settings.upper && !settings.lower && !settings.alphabet &&
                     !settings.transliterate && !settings.fill &&
                     settings.lineEnd == tranko::LineEnd::Kept;
  if (plain && settings.noCheck && first.status != 6 && tranko::isBytePage(settings.inputPage)) {
    tranko::RunSettings back = settings;
    std::swap(back.inputPage, back.outputPage);
    back.byteOrderMark = false;  // the mark is for UTF-8 output alone
    // TeX output is read back with its preamble recognised; the text itself
    // must hold no construct the TeX or LaTeX reader would take for a command.
    back.noCheck = !toTeX;
    const bool commands = toTeX || settings.outputPage == tranko::kLatexPage;
    if (!commands || text.find_first_of("\\{") == std::string::npos) {
      check(convert(back, first.output).output == text, "a result in place does not convert back");
    }
  }
  return 0;
}
