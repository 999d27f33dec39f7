/*
 * Picks one way of working from the arguments and returns its exit status. Help, version, guess
 * and archive requests return early, so the buffers of `RunState` are reserved only for converting
 * a single file.
 */
#include "entry/program.h"

#include "archive/archive_run.h"
#include "archive/guess_listing.h"
#include "cli/archive_settings.h"
#include "cli/help.h"
#include "cli/usage.h"
#include "run/conversion.h"
#include "run/run_state.h"

namespace tranko {

int run(const Arguments& args, std::ostream& standardOutput, std::ostream& standardError,
        int& signal) {
  // Only the archive run is handed `signal`, so on every other path it stays 0 and `main` returns
  // the status normally.
  signal = 0;
  // With the converted text on standard output, messages must keep out of it.
  std::ostream& out = namesStandardOutput(args) ? standardError : standardOutput;
  switch (requestOf(args)) {
    case Request::Help:
      standardOutput << helpText();
      return 0;
    case Request::Version:
      standardOutput << versionText();
      return 0;
    // An empty `request` falls through to the usage screen and status 1.
    case Request::Guess:
      if (const auto request = guessFiles(args)) {
        return guessPages(request->files, request->recursive, request->repair, standardOutput);
      }
      standardOutput << usageScreen();
      return 1;
    case Request::Convert:
      break;
  }
  if (asksForArchive(args)) {
    RunSettings conversion;
    ArchiveSettings archive;
    if (const int status = parseArchiveCommandLine(args, conversion, archive); status != 0) {
      standardOutput << usageScreen();
      return status;
    }
    return runArchive(conversion, archive, standardOutput, signal);
  }
  // Buffers come before parsing: if both would fail, the status is 6, not the parser's.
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
