/*
 * Passes filled buffers to a writing thread and takes them back through a free list. The converter
 * gets a buffer from room(), fills it and hands it over with take(); work() writes the queue in
 * order. The lists, `current_` and the flags are shared under the mutex. finish() lets the queue
 * run empty, joins the thread and only then copies a failed write into the run's state.
 */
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

bool OutputThread::start() {
  for (auto& buffer : buffers_) {
    buffer.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (!buffer) return false;
    free_.push_back(buffer.get());
  }
  thread_ = std::thread([this] { work(); });
  return true;
}

Sink OutputThread::sink() {
  const SinkCall call = [](void* context, const std::uint8_t* bytes, std::size_t length) {
    return static_cast<OutputThread*>(context)->take(bytes, length);
  };
  const RoomCall room = [](void* context) { return static_cast<OutputThread*>(context)->room(); };
  return {call, this, room};
}

std::uint8_t* OutputThread::room() {
  std::unique_lock lock(mutex_);
  // The buffer stays current until take(), so asking twice gives the same one.
  if (current_ == nullptr) {
    // Blocks while every buffer is queued or being written. A failure must end the wait too, or
    // the converter could hang.
    forConverter_.wait(lock, [&] { return !free_.empty() || failed_; });
    if (failed_) return nullptr;
    current_ = free_.back();
    free_.pop_back();
  }
  return failed_ ? nullptr : current_;
}

int OutputThread::take(const std::uint8_t* bytes, std::size_t length) {
  std::lock_guard lock(mutex_);
  if (failed_) return 1;
  queue_.push_back({current_, length});
  current_ = nullptr;
  forWriter_.notify_one();
  (void)bytes;  // the output is in the buffer handed out last
  return 0;
}

void OutputThread::work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    forWriter_.wait(lock, [&] { return !queue_.empty() || closing_; });
    // Closing alone does not end the thread: what is still queued is written first.
    if (queue_.empty()) return;
    const Written next = queue_.front();
    queue_.pop_front();
    // Written without the lock, so that the converter can go on filling other buffers meanwhile.
    lock.unlock();
    const bool written =
        writeAll(state_.write, state_.temporaryFile, {next.bytes, next.length}, failure_, error_);
    lock.lock();
    free_.push_back(next.bytes);
    if (!written) {
      // Nothing after a failed write is written, as without the thread.
      failed_ = true;
      for (const Written& left : queue_) free_.push_back(left.bytes);
      queue_.clear();
    }
    forConverter_.notify_one();
  }
}

bool OutputThread::finish() {
  // The destructor calls this again after an explicit finish(); the thread is then already joined
  // and there is nothing to do.
  if (!thread_.joinable()) return true;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    forWriter_.notify_one();
  }
  thread_.join();
  // Reading these fields without the lock is sound because the thread has been joined.
  if (!failed_) return true;
  // The failed write was of output made before anything the run did since.
  state_.failure = failure_;
  state_.writeError = error_;
  return false;
}

}  // namespace tranko
