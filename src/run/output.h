// The run's side of the converter's output: every piece goes to the
// temporary file or to standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "convert/converter.h"
#include "run/run_state.h"

namespace tranko {

inline constexpr const char* kWriteFailure = "Write device error - space ?";

// Writes the bytes to `fd`, or through `write` when it is set, in as many
// writes as it takes; a failed write records status 6 with its message (none
// for a closed pipe) and its errno, and gives false.
bool writeAll(const WriteCall& write, int fd, std::span<const std::uint8_t> bytes, Failure& failure,
              int& error);

// Writes the bytes to the temporary file (or through the run's own write
// call), in as many writes as it takes. A failed write (a full disk, most
// often) records status 6 and gives false.
bool writeOutput(RunState& state, std::span<const std::uint8_t> bytes);

// A sink that writes what the converter gives with writeOutput, in pieces
// of any length, and stops it when a write fails.
Sink outputSink(RunState& state);

// Gathers the pieces of output into writes of more than a block before they
// go to the sink it wraps (one that takes such pieces), as the output thread
// gathers them.
class GatheredOutput {
 public:
  // False when memory is short.
  bool start(Sink inner);
  Sink sink();
  // Writes what is gathered; false when the sink stopped.
  bool flush();

 private:
  Sink inner_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t length_ = 0;
  bool stopped_ = false;
};

}  // namespace tranko
