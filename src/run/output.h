#pragma once

#include <cstddef>

#include "run/run_state.h"

namespace tranko {

inline constexpr const char* kWriteFailure = "Write device error - space ?";

// Writes the first `count` bytes of the output buffer to the temporary file
// (or through the run's own write call).
// A failed or short write (a full disk, most often) records status 6 and
// gives false.
bool writeOutput(RunState& state, std::size_t count);

}  // namespace tranko
