/*
 * Closes the descriptors a run still holds when its state is destroyed; -1 means none is open,
 * while 0 counts as open.
 */
#include "run/run_state.h"

#include <unistd.h>

namespace tranko {

RunState::~RunState() {
  if (inputFile >= 0) ::close(inputFile);
  if (temporaryFile >= 0) ::close(temporaryFile);
}

bool reserveBuffers(RunState& state) {
  return state.converter.reserve();
}

// Gives false always, so a caller's return statement both records and reports the failure.
bool fail(RunState& state, int status, std::string message) {
  state.failure = Failure{status, std::move(message)};
  return false;
}

}  // namespace tranko
