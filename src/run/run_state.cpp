#include "run/run_state.h"

#include <unistd.h>

#include <new>

#include "run/buffers.h"

namespace tranko {

RunState::~RunState() {
  if (inputFile >= 0) ::close(inputFile);
  if (temporaryFile >= 0) ::close(temporaryFile);
}

bool reserveBuffers(RunState& state) {
  for (auto* buffer : {&state.input, &state.work, &state.output}) {
    buffer->reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (!*buffer) return false;
  }
  return true;
}

bool fail(RunState& state, int status, std::string message) {
  state.failure = Failure{status, std::move(message)};
  return false;
}

}  // namespace tranko
