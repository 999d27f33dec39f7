#include "run/conversion.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/help.h"
#include "cli/usage.h"
#include "codepages/fused_conversion.h"
#include "codepages/utf8.h"
#include "run/buffers.h"
#include "run/files.h"
#include "run/guessing.h"
#include "run/output.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_encoder.h"

namespace tranko {
namespace {

bool fileFailure(RunState& state, const std::string& what, const std::string& name, int error) {
  return fail(state, 6, what + " " + name + ": " + reasonText(error));
}

}  // namespace

bool openInputFile(const RunSettings& settings, RunState& state, OpenFile& file) {
  const int error = settings.inputIsStream() ? openStandardStream(STDIN_FILENO, file)
                                             : openInput(settings.inputName, file);
  if (error != 0) {
    return fail(state, 3,
                "Cannot open input file " + settings.inputName + ": " + reasonText(error));
  }
  state.inputFile = file.fd;
  state.remaining = file.size;
  state.streamInput = settings.inputIsStream();
  return true;
}

namespace {

bool writeText(RunState& state, std::string_view text) {
  std::memcpy(state.output.get(), text.data(), text.size());
  return writeOutput(state, text.size());
}

std::span<std::uint8_t> outputBuffer(RunState& state) {
  return {state.output.get(), kBufferSize};
}

// A block's keys in sequences of the output page, in as many writes as the
// flush rule asks.
bool writeSequenceBlock(RunState& state, std::span<const std::uint8_t> keys) {
  while (!keys.empty()) {
    const SequencesWritten written = writeSequences(
        state.tables.sequences, keys, outputBuffer(state), kFlushThreshold, state.kernels);
    state.counts += written.counts;
    keys = keys.subspan(written.consumed);
    if (!writeOutput(state, written.produced)) return false;
  }
  return true;
}

// UTF-8 input, up to the bytes it leaves for the next block.
bool convertUtf8Block(RunState& state) {
  for (;;) {
    const Utf8Converted converted =
        convertFromUtf8(state.tables.utf8, {state.input.get(), state.fill}, state.position,
                        state.moreInput(), outputBuffer(state), kFlushThreshold, state.kernels);
    state.position = converted.position;
    state.counts += converted.counts;
    if (!writeOutput(state, converted.produced)) return false;
    if (converted.produced <= kFlushThreshold) return true;  // the input is used up
  }
}

// One block: decode, the passes the options ask for, encode and write. The
// byte decoder, the passes and either encoder are folded into the run's
// tables, so a block of a byte page goes from the input buffer straight to
// the output; TeX input is decoded into the work buffer first.
bool convertBlock(const RunSettings& settings, RunState& state) {
  if (settings.inputPage == kUtf8Page) return convertUtf8Block(state);
  std::span<const std::uint8_t> keys;
  if (settings.inputPage == kTeXPage) {
    // Into UTF-8 a raw byte above 127 has no character, unlike the letters the
    // decoder makes: marked, it is counted as unconvertible.
    const std::uint8_t rawHigh = settings.outputPage == kUtf8Page ? kRawTeXByte : 0;
    const TeXDecoded decoded =
        decodeTeX({state.input.get(), state.fill}, state.position, state.moreInput(),
                  state.work.get(), rawHigh, state.kernels);
    state.position = decoded.position;
    keys = {state.work.get(), decoded.workCount};
  } else {
    keys = {state.input.get() + state.position, state.fill - state.position};
    state.position = state.fill;
  }
  if (!isBytePage(settings.outputPage)) return writeSequenceBlock(state, keys);
  state.counts += translateBytes(state.tables.fused, keys, state.output.get(), state.kernels);
  return writeOutput(state, keys.size());
}

// Where the text of the input starts: after a byte order mark of UTF-8
// input. Writes the mark that UTF-8 output keeps or asks for.
bool startText(const RunSettings& settings, RunState& state) {
  const std::string_view head(reinterpret_cast<const char*>(state.input.get()), state.fill);
  const bool inputMark = settings.inputPage == kUtf8Page && head.starts_with(kByteOrderMark);
  if (inputMark) state.position = kByteOrderMark.size();
  const bool outputMark = settings.byteOrderMark || (inputMark && settings.outputPage == kUtf8Page);
  return !outputMark || writeText(state, kByteOrderMark);
}

bool convertBlocks(const RunSettings& settings, RunState& state) {
  if (settings.outputPage == kTeXPage && !writeText(state, kPreamble)) return false;
  if (state.moreInput() && !refill(state, settings)) return false;
  if (!startText(settings, state)) return false;
  if (!settings.noCheck) {
    const std::size_t start = state.position;
    if (const auto end = findPreambleEnd({state.input.get() + start, state.fill - start})) {
      state.position = start + *end;
    }
  }
  while (state.moreInput() || state.position < state.fill) {
    if (state.moreInput() && !refill(state, settings)) return false;
    if (!convertBlock(settings, state)) return false;
  }
  return true;
}

}  // namespace

int reportCounts(const CharacterCounts& counts, std::uint8_t outputPage, bool toStandardOutput,
                 std::ostream& out) {
  int status = 0;
  if (counts.nonAlphabet > 0) {
    out << "Warning: " << counts.nonAlphabet << " non-alphabet character(s) in input file."
        << kLineEnd << "        (They are unchanged.)" << kLineEnd;
    status = 5;
  }
  if (counts.collisions + counts.unconvertible != 0) {
    if (counts.collisions > 0) {
      out << "ERROR !! " << counts.collisions
          << " input non-alphabet character(s) will look like some " << kLineEnd
          << "       alphabet character(s) in the output file !!!" << kLineEnd
          << "       (Reverse conversion doesn't give the original.)" << kLineEnd;
    }
    if (counts.unconvertible > 0 && outputPage == kTeXPage) {
      out << "ERROR !! " << counts.unconvertible
          << " input character(s) above 127 cannot be converted " << kLineEnd
          << "       to \\TeX sequences !!" << kLineEnd;
    } else if (counts.unconvertible > 0) {
      out << "ERROR !! " << counts.unconvertible << " input character(s) cannot be converted "
          << kLineEnd << "       to " << kPageNames[outputPage].display << " !!" << kLineEnd;
    }
    if (toStandardOutput) {
      out << "Converted file went to standard output." << kLineEnd;
    } else {
      out << "Converted file is saved in  " << kTemporaryName << kLineEnd;
    }
    status = 6;
  }
  return status;
}

namespace {

// Gives the result the target's name in one step: rename replaces an existing
// target atomically, so the old file stays whole until the new one takes over.
bool putInPlace(const RunSettings& settings, RunState& state, FileIdentity temporary) {
  // Another run in the same directory removes this run's temporary file when
  // it creates its own; its unfinished result must not take this target.
  if (!isSameEntry(settings.temporaryPath, temporary)) {
    return fail(state, 6,
                "Cannot rename " + settings.temporaryPath + " to " + settings.outputName +
                    ": the temporary file was replaced by another program");
  }
  if (::rename(settings.temporaryPath.c_str(), settings.outputName.c_str()) != 0) {
    return fileFailure(state, "Cannot rename " + settings.temporaryPath + " to",
                       settings.outputName, errno);
  }
  syncDirectoryOf(settings.outputName);
  return true;
}

}  // namespace

namespace {

// A stream gives what it has: it is read until the block is full or it ends,
// so that a block never depends on how the stream delivers its bytes.
bool refillFromStream(RunState& state, const RunSettings& settings) {
  while (state.fill < kBlockSize) {
    const std::span<std::uint8_t> free(state.input.get() + state.fill, kBlockSize - state.fill);
    const ssize_t got =
        state.read ? state.read(free) : ::read(state.inputFile, free.data(), free.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fileFailure(state, "Cannot read input file", settings.inputName, errno);
    if (got == 0) {
      state.streamEnded = true;
      break;
    }
    state.fill += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool refill(RunState& state, const RunSettings& settings) {
  const std::size_t tail = state.fill - state.position;
  std::memmove(state.input.get(), state.input.get() + state.position, tail);
  state.fill = tail;
  state.position = 0;
  if (state.streamInput) return refillFromStream(state, settings);
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize - state.fill, state.remaining));
  state.remaining -= n;
  const int error = readFully(state.inputFile, state.input.get() + state.fill, n);
  if (error != 0) return fileFailure(state, "Cannot read input file", settings.inputName, error);
  state.fill += n;
  return true;
}

int convertFile(const RunSettings& given, RunState& state, std::ostream& out) {
  // A reader that went away (a pager quit, `head` has enough) is told nothing.
  const auto stop = [&](RunState& failed) {
    if (!failed.failure.message.empty()) out << failed.failure.message << kLineEnd;
    return failed.failure.status;
  };

  RunSettings settings = given;
  OpenFile input;
  if (!openInputFile(settings, state, input)) return stop(state);
  // Creating the temporary file removes any entry of its name: never the input.
  if (!settings.outputIsStream() && isSameEntry(settings.temporaryPath, input.identity)) {
    fail(state, 6,
         "Cannot convert " + settings.inputName + ": it is the temporary file " +
             settings.temporaryPath + " itself; rename it first.");
    return stop(state);
  }
  state.fill = 0;
  state.position = 0;
  // The guess reads the first block once the files are known to be fit, and
  // before anything is created or written; then the tables follow the pages.
  const auto takePages = [&] {
    if (settings.inputPage == kAutoPage && !takeGuessedPage(settings, state, out)) return false;
    state.tables =
        buildConversionTables(settings.inputPage, settings.outputPage, settings.passes());
    return true;
  };
  if (settings.outputIsStream()) {
    // Standard output is written block by block: nothing to hold back or rename.
    OpenFile output;
    if (int error = openStandardStream(STDOUT_FILENO, output); error != 0) {
      fileFailure(state, "Cannot write", "standard output", error);
      return stop(state);
    }
    state.temporaryFile = output.fd;
    // Written into while it is read, the input would be lost (or, appended
    // to, never end); the shell may also have emptied it already.
    if (isRegularFile(output.fd) && output.identity.device == input.identity.device &&
        output.identity.inode == input.identity.inode) {
      fail(state, 6, "Cannot convert " + settings.inputName + ": it is standard output itself.");
      return stop(state);
    }
    if (!takePages() || !convertBlocks(settings, state)) return stop(state);
    closeFile(state.inputFile);
    if (int error = closeFile(state.temporaryFile); error != 0) {
      fileFailure(state, "Cannot write", "standard output", error);
      return stop(state);
    }
    return reportCounts(state.counts, settings.outputPage, true, out);
  }

  // The result takes the target's name by a rename, which would put a plain
  // file in place of a device such as /dev/null (or of a FIFO).
  if (isSpecialFile(settings.outputName)) {
    fail(state, 6,
         "Cannot write " + settings.outputName +
             ": not a regular file; write to standard output (-) and redirect it there.");
    return stop(state);
  }
  if (!takePages()) return stop(state);
  const mode_t finalMode = resultMode(settings.outputName);
  FileIdentity temporary;
  if (createTemporary(settings.temporaryPath, state.temporaryFile, temporary) != 0) {
    fail(state, 6, "Write device error - cannot create the output file.");
    return stop(state);
  }

  if (!convertBlocks(settings, state)) return stop(state);

  if (int error = closeFile(state.inputFile); error != 0) {
    fileFailure(state, "Cannot close input file", settings.inputName, error);
    return stop(state);
  }
  if (int error = finishTemporary(state.temporaryFile, finalMode); error != 0) {
    fileFailure(state, "Cannot write", settings.temporaryPath, error);
    return stop(state);
  }

  const int status = reportCounts(state.counts, settings.outputPage, false, out);
  if (status == 6) return status;
  if (!putInPlace(settings, state, temporary)) return stop(state);
  return status;
}

int run(const Arguments& args, std::ostream& standardOutput, std::ostream& standardError) {
  // With the converted text on standard output, messages must keep out of it.
  std::ostream& out = namesStandardOutput(args) ? standardError : standardOutput;
  switch (requestOf(args)) {
    case Request::Help:
      standardOutput << helpText();
      return 0;
    case Request::Version:
      standardOutput << versionText();
      return 0;
    case Request::Guess:
      if (const auto files = guessFiles(args)) return guessPages(*files, standardOutput);
      standardOutput << usageScreen();
      return 1;
    case Request::Convert:
      break;
  }
  RunState state;
  if (!reserveBuffers(state)) {
    out << "Not enough memory for the conversion buffers." << kLineEnd;
    return 6;
  }
  RunSettings settings;
  if (const int status = parseCommandLine(args, settings); status != 0) {
    out << usageScreen();
    return status;
  }
  return convertFile(settings, state, out);
}

}  // namespace tranko
