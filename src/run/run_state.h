// The state of one conversion run: files, the converter and the failure.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "codepages/kernel_variant.h"
#include "convert/converter.h"

namespace tranko {

class InputThread;

// What ended a run early: the exit status and the one-line message (without
// its line end) that tells the user why.
struct Failure {
  int status = 0;
  std::string message;
};

// One write of output bytes: gives how many were written, or -1 with errno set.
using WriteCall = std::function<ssize_t(std::span<const std::uint8_t>)>;
// One read into the bytes: gives how many were read (0 at the end), or -1 with errno set.
using ReadCall = std::function<ssize_t(std::span<std::uint8_t>)>;

struct RunState {
  Converter converter;  // holds the block being converted

  std::uint64_t remaining = 0;  // input bytes not yet read, of a file
  bool streamInput = false;     // the input is a stream of unknown length
  bool streamEnded = false;     // and its end has been read

  // The kernels that do the work: the best this processor runs, unless a
  // test asks for another.
  KernelVariant kernels = bestKernelVariant();

  // Whether the run may read ahead and write behind in threads of its own
  // (a test turns it off to compare).
  bool overlap = true;

  // Whether an archive run writes its results into unnamed files where the
  // file system has them (a test turns it off to try the named ones).
  bool unnamedTemporaries = true;

  int inputFile = -1;
  int temporaryFile = -1;  // the temporary file, or standard output
  // Where the output goes when it is set; otherwise to the temporary file. A
  // fuzz target puts its own here to see every write the run makes.
  WriteCall write;
  // Where the input comes from when it is set; otherwise the input file. A
  // fuzz target puts its own here to deliver a stream in pieces.
  ReadCall read;

  Failure failure;
  int writeError = 0;  // the errno of a failed write

  // When set, the input comes from this thread, which reads it ahead.
  InputThread* readAhead = nullptr;

  // When set and true, the run stops between blocks (an archive run that
  // was interrupted).
  const std::atomic<bool>* stop = nullptr;

  // Whether more input may follow the bytes read so far.
  bool moreInput() const { return streamInput ? !streamEnded : remaining > 0; }

  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
  ~RunState();
};

// Reserves the converter's blocks; false when memory is short.
bool reserveBuffers(RunState& state);

// Records why the run stops and gives false, for `return fail(...)`.
bool fail(RunState& state, int status, std::string message);

}  // namespace tranko
