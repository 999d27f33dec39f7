#include "run/output_thread.h"

#include <sched.h>

#include <new>

#include "convert/buffers.h"
#include "run/output.h"

namespace tranko {

bool OutputThread::worthIt() {
  // Counts the processors this process may run on, not those of the machine: a process bound to
  // one of eight gets false.
  cpu_set_t set;
  return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

bool OutputThread::start(bool gather) {
  gather_ = gather;
  for (std::size_t i = 0; i < kBuffers; ++i) {
    buffers_[i].reset(new (std::nothrow) std::uint8_t[kGatheredBufferSize]);
    if (!buffers_[i]) return false;
    ring_.slots()[i].bytes = buffers_[i].get();
  }
  thread_ = std::thread([this] { work(); });
  return true;
}

Sink OutputThread::sink() {
  const SinkCall call = [](void* context, const std::uint8_t*, std::size_t length) {
    // The output is in the buffer handed out last.
    return static_cast<OutputThread*>(context)->take(length);
  };
  const RoomCall room = [](void* context) { return static_cast<OutputThread*>(context)->room(); };
  return {call, this, room};
}

std::uint8_t* OutputThread::room() {
  if (current_ == nullptr) {
    current_ = ring_.free();
    if (current_ == nullptr) return nullptr;  // a write failed
    current_->length = 0;
  }
  return current_->bytes + current_->length;
}

int OutputThread::take(std::size_t length) {
  // The writer closes the ring only when a write failed.
  if (current_ == nullptr || ring_.closed()) return 1;
  current_->length += length;
  if (!gather_ || current_->length >= kGatheredWrite) {
    current_ = nullptr;
    ring_.fill();
  }
  return 0;
}

void OutputThread::work() {
  while (Written* next = ring_.next()) {
    if (!writeAll(state_.write, state_.temporaryFile, {next->bytes, next->length}, failure_,
                  error_)) {
      // Nothing after a failed write is written, as without the thread.
      ring_.close();
      return;
    }
    ring_.take();
  }
}

bool OutputThread::finish() {
  if (!thread_.joinable()) return true;
  // What is gathered and not yet written goes last.
  if (current_ != nullptr && current_->length > 0 && !ring_.closed()) ring_.fill();
  current_ = nullptr;
  ring_.close();
  thread_.join();
  if (failure_.status == 0) return true;
  // The failed write was of output made before anything the run did since.
  state_.failure = failure_;
  state_.writeError = error_;
  return false;
}

}  // namespace tranko
