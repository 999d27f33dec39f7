/*
 * Writes bytes to a descriptor, or through a call set in its place, until none are left or a write
 * fails. writeOutput applies this to a run's temporary file and failure fields, and outputSink
 * wraps that as a callback for the converter.
 */
#include "run/output.h"

#include <unistd.h>

#include <cerrno>

namespace tranko {

bool writeAll(const WriteCall& write, int fd, std::span<const std::uint8_t> bytes, Failure& failure,
              int& error) {
  const std::uint8_t* data = bytes.data();
  std::size_t count = bytes.size();
  while (count > 0) {
    const ssize_t written = write ? write({data, count}) : ::write(fd, data, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so it is taken as a full disk; trying again could loop
      // for ever.
      error = written < 0 ? errno : ENOSPC;
      // A reader that closed the pipe wants no more and needs no message.
      failure = {6, error == EPIPE ? "" : kWriteFailure};
      return false;
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool writeOutput(RunState& state, std::span<const std::uint8_t> bytes) {
  return writeAll(state.write, state.temporaryFile, bytes, state.failure, state.writeError);
}

Sink outputSink(RunState& state) {
  // The state travels as the context pointer, so it must outlive the sink. A result of 1 reports
  // the failed write.
  const SinkCall call = [](void* context, const std::uint8_t* bytes, std::size_t length) {
    return writeOutput(*static_cast<RunState*>(context), {bytes, length}) ? 0 : 1;
  };
  return {call, &state};
}

}  // namespace tranko
