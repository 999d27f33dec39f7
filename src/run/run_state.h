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

struct RunState {
  std::unique_ptr<std::uint8_t[]> input;
  std::unique_ptr<std::uint8_t[]> work;
  std::unique_ptr<std::uint8_t[]> output;

  std::uint64_t remaining = 0;  // input bytes not yet read
  std::size_t fill = 0;         // valid bytes in the input buffer
  std::size_t position = 0;     // next input byte not yet decoded

  CharacterCounts counts;
  ConversionTables tables;  // the pages and the options, as the kernels take them

  int inputFile = -1;
  int temporaryFile = -1;
  // Where the output goes when it is set; otherwise to the temporary file. A
  // fuzz target puts its own here to see every write the run makes.
  WriteCall write;

  Failure failure;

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
