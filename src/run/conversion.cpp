#include "run/conversion.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/paths.h"
#include "cli/shown_name.h"
#include "cli/usage.h"
#include "codepages/pages.h"
#include "convert/converter.h"
#include "guess/repair_pages.h"
#include "run/block_loop.h"
#include "run/converter_options.h"
#include "run/files.h"
#include "run/guessing.h"
#include "run/input.h"
#include "run/output.h"
#include "run/output_thread.h"
#include "run/problem_lines.h"
#include "run/repair_input.h"

namespace tranko {
namespace {

bool fileFailure(RunState& state, const std::string& what, const std::string& name, int error) {
  return fail(state, 6, what + " " + name + ": " + reasonText(error));
}

}  // namespace

int reportCounts(const CharacterCounts& counts, std::uint8_t outputPage, bool toStandardOutput,
                 std::ostream& out) {
  if (counts.nonAlphabet > 0) {
    out << "Warning: " << counts.nonAlphabet << " non-alphabet character(s) in input file."
        << kLineEnd << "        (They are unchanged.)" << kLineEnd;
  }
  if (counts.transliterated > 0) {
    out << "Warning: " << counts.transliterated
        << " character(s) written as the nearest the page has." << kLineEnd;
  }
  if (counts.filled > 0) {
    out << "Warning: " << counts.filled << " character(s) written as the fill text." << kLineEnd;
  }
  if (statusOf(counts) == 6) {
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
  }
  return statusOf(counts);
}

namespace {

// The thread that writes while the run converts, where a second processor
// can run it.
Overlap* overlapOf(const RunState& state, Overlap& threads) {
  return state.overlap && Overlap::worthIt() ? &threads : nullptr;
}

// Gives the result the target's name in one step: rename replaces an existing
// target atomically, so the old file stays whole until the new one takes over.
bool putInPlace(const RunSettings& settings, RunState& state, FileIdentity temporary) {
  // Another run in the same directory removes this run's temporary file when
  // it creates its own; its unfinished result must not take this target.
  if (!isSameEntry(settings.temporaryPath, temporary)) {
    return fail(state, 6,
                "Cannot rename " + shownName(settings.temporaryPath) + " to " +
                    shownName(settings.outputName) +
                    ": the temporary file was replaced by another program");
  }
  if (::rename(settings.temporaryPath.c_str(), settings.outputName.c_str()) != 0) {
    return fileFailure(state, "Cannot rename " + shownName(settings.temporaryPath) + " to",
                       shownName(settings.outputName), errno);
  }
  syncDirectoryOf(settings.outputName);
  return true;
}

}  // namespace

int convertFile(const RunSettings& given, RunState& state, std::ostream& out) {
  // A reader that went away (a pager quit, `head` has enough) is told nothing.
  const auto stop = [&](RunState& failed) {
    if (!failed.failure.message.empty()) out << failed.failure.message << kLineEnd;
    return failed.failure.status;
  };

  RunSettings settings = given;
  // In place, a symbolic link stays a link: the file it points to is
  // converted where it is, its temporary file beside it.
  if (!settings.outputIsStream() && settings.outputName == settings.inputName) {
    if (const std::optional<std::string> target = linkTarget(settings.inputName)) {
      settings.outputName = *target;
      settings.temporaryPath = directoryPart(*target) + kTemporaryName;
    }
  }
  OpenFile input;
  if (!openInputFile(settings, state, input)) return stop(state);
  // Creating the temporary file removes any entry of its name: never the input.
  if (!settings.outputIsStream() && isSameEntry(settings.temporaryPath, input.identity)) {
    fail(state, 6,
         "Cannot convert " + shownName(settings.inputName) + ": it is the temporary file " +
             shownName(settings.temporaryPath) + " itself; rename it first.");
    return stop(state);
  }
  ConverterOptions options = converterOptionsOf(settings, state.kernels);
  options.findProblems = settings.verbose;
  state.converter.start(options);
  // The run's own lines, then with -v the characters behind them.
  const auto report = [&](bool toStandardOutput) {
    const int status =
        reportCounts(state.converter.counts(), settings.outputPage, toStandardOutput, out);
    if (settings.verbose) out << problemLines(state.converter.problems());
    return status;
  };
  // The guess reads the first block once the files are known to be fit, and
  // before anything is created or written.
  const auto takePages = [&] {
    std::optional<guess::Repair> repair;
    if (settings.inputPage == kAutoPage && settings.repair &&
        !takeRepair(settings, state, options, repair)) {
      return false;
    }
    if (repair) {
      out << "Input page: " << guess::repairPageName(repair->written) << " (guessed), "
          << guess::repairName(*repair) << ": undone" << kLineEnd;
    } else if (settings.inputPage == kAutoPage && !takeGuessedPage(settings, state, out)) {
      return false;
    }
    settings.inputPage = state.converter.inputPage();
    settings.outputPage = state.converter.outputPage();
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
      fail(state, 6,
           "Cannot convert " + shownName(settings.inputName) + ": it is standard output itself.");
      return stop(state);
    }
    Overlap overlap(state);
    if (!takePages() ||
        !convertInput(settings, state, outputSink(state), overlapOf(state, overlap))) {
      return stop(state);
    }
    closeFile(state.inputFile);
    if (int error = closeFile(state.temporaryFile); error != 0) {
      fileFailure(state, "Cannot write", "standard output", error);
      return stop(state);
    }
    return report(true);
  }

  // The result takes the target's name by a rename, which would put a plain
  // file in place of a device such as /dev/null (or of a FIFO).
  if (isSpecialFile(settings.outputName)) {
    fail(state, 6,
         "Cannot write " + shownName(settings.outputName) +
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

  Overlap overlap(state);
  if (!convertInput(settings, state, outputSink(state), overlapOf(state, overlap)))
    return stop(state);

  if (int error = closeFile(state.inputFile); error != 0) {
    fileFailure(state, "Cannot close input file", shownName(settings.inputName), error);
    return stop(state);
  }
  if (int error = finishTemporary(state.temporaryFile, finalMode); error != 0) {
    fileFailure(state, "Cannot write", shownName(settings.temporaryPath), error);
    return stop(state);
  }

  const int status = report(false);
  if (status == 6) return status;
  if (!putInPlace(settings, state, temporary)) return stop(state);
  return status;
}

}  // namespace tranko
