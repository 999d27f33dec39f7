// The state of one conversion run: files, buffers, positions and counters.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "codepages/fused_table.h"
#include "codepages/kernel_variant.h"
#include "run/conversion_tables.h"

namespace tranko {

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
  std::unique_ptr<std::uint8_t[]> input;
  std::unique_ptr<std::uint8_t[]> work;
  std::unique_ptr<std::uint8_t[]> output;

  std::uint64_t remaining = 0;  // input bytes not yet read, of a file
  bool streamInput = false;     // the input is a stream of unknown length
  bool streamEnded = false;     // and its end has been read
  std::size_t fill = 0;         // valid bytes in the input buffer
  std::size_t position = 0;     // next input byte not yet decoded

  CharacterCounts counts;
  ConversionTables tables;  // the pages and the options, as the kernels take them
  // The kernels that do the work: the best this processor runs, unless a
  // test asks for another.
  KernelVariant kernels = bestKernelVariant();

  int inputFile = -1;
  int temporaryFile = -1;  // the temporary file, or standard output
  // Where the output goes when it is set; otherwise to the temporary file. A
  // fuzz target puts its own here to see every write the run makes.
  WriteCall write;
  // Where the input comes from when it is set; otherwise the input file. A
  // fuzz target puts its own here to deliver a stream in pieces.
  ReadCall read;

  Failure failure;

  // Whether more input may follow the bytes read so far.
  bool moreInput() const { return streamInput ? !streamEnded : remaining > 0; }

  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
  ~RunState();
};

// Reserves the three buffers; false when memory is short.
bool reserveBuffers(RunState& state);

// Records why the run stops and gives false, for `return fail(...)`.
bool fail(RunState& state, int status, std::string message);

}  // namespace tranko
