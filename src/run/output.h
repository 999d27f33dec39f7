// The run's side of the converter's output: every piece goes to the
// temporary file or to standard output.
#pragma once

#include <cstdint>
#include <span>

#include "convert/converter.h"
#include "run/run_state.h"

namespace tranko {

inline constexpr const char* kWriteFailure = "Write device error - space ?";

// Writes the bytes to the temporary file (or through the run's own write
// call), in as many writes as it takes. A failed write (a full disk, most
// often) records status 6 and gives false.
bool writeOutput(RunState& state, std::span<const std::uint8_t> bytes);

// A sink that writes what the converter gives with writeOutput, and stops it
// when a write fails.
Sink outputSink(RunState& state);

}  // namespace tranko
