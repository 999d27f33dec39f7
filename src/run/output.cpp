/*
 * Delivers converted bytes to the run's descriptor or write call, directly through outputSink or
 * gathered into larger writes by GatheredOutput. A failed write is recorded by writeAll and
 * travels back as a nonzero sink result. GatheredOutput needs start before its sink is used and
 * flush after the last piece, since a remainder below kGatheredWrite stays in the buffer.
 */
#include "run/output.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "convert/buffers.h"

namespace tranko {

bool writeAll(const WriteCall& write, int fd, std::span<const std::uint8_t> bytes, Failure& failure,
              int& error) {
  const std::uint8_t* data = bytes.data();
  std::size_t count = bytes.size();
  while (count > 0) {
    const ssize_t written = write ? write({data, count}) : ::write(fd, data, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : ENOSPC;
      // A reader that closed the pipe wants no more and needs no message.
      failure = {6, error == EPIPE ? "" : kWriteFailure};
      return false;
    }
    // A write may take only part: of 100 bytes, 60 written leave 40 for the next round.
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool writeOutput(RunState& state, std::span<const std::uint8_t> bytes) {
  return writeAll(state.write, state.temporaryFile, bytes, state.failure, state.writeError);
}

Sink outputSink(RunState& state) {
  const SinkCall call = [](void* context, const std::uint8_t* bytes, std::size_t length) {
    return writeOutput(*static_cast<RunState*>(context), {bytes, length}) ? 0 : 1;
  };
  return {call, &state, nullptr, true};
}

bool GatheredOutput::start(Sink inner) {
  inner_ = inner;
  length_ = 0;
  buffer_.reset(new (std::nothrow) std::uint8_t[kGatheredBufferSize]);
  return buffer_ != nullptr;
}

Sink GatheredOutput::sink() {
  // The byte pointer is ignored because the piece already lies where `room` pointed.
  const SinkCall call = [](void* context, const std::uint8_t*, std::size_t length) {
    auto& gathered = *static_cast<GatheredOutput*>(context);
    gathered.length_ += length;  // the piece is in the room handed out
    return gathered.length_ >= kGatheredWrite && !gathered.flush() ? 1 : 0;
  };
  const RoomCall room = [](void* context) {
    auto& gathered = *static_cast<GatheredOutput*>(context);
    // After a failed write there is no room; otherwise less than kGatheredWrite is in use, since
    // the call above flushes from that mark on.
    return gathered.stopped_ ? nullptr : gathered.buffer_.get() + gathered.length_;
  };
  return {call, this, room};
}

bool GatheredOutput::flush() {
  // A stopped sink stays stopped, and an empty buffer causes no write.
  if (stopped_ || length_ == 0) return !stopped_;
  stopped_ = inner_.call(inner_.context, buffer_.get(), length_) != 0;
  length_ = 0;
  return !stopped_;
}

}  // namespace tranko
