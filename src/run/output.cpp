#include "run/output.h"

#include <unistd.h>

#include <cerrno>

namespace tranko {

bool writeOutput(RunState& state, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t count = bytes.size();
  while (count > 0) {
    const ssize_t written =
        state.write ? state.write({data, count}) : ::write(state.temporaryFile, data, count);
    if (written < 0 && errno == EINTR) continue;
    // A reader that closed the pipe wants no more and needs no message.
    if (written < 0 && errno == EPIPE) return fail(state, 6, "");
    if (written <= 0) {
      state.writeError = written < 0 ? errno : ENOSPC;
      return fail(state, 6, kWriteFailure);
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

Sink outputSink(RunState& state) {
  const SinkCall call = [](void* context, const std::uint8_t* bytes, std::size_t length) {
    return writeOutput(*static_cast<RunState*>(context), {bytes, length}) ? 0 : 1;
  };
  return {call, &state};
}

}  // namespace tranko
