#include "run/input_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "convert/buffers.h"
#include "run/files.h"

namespace tranko {

bool InputThread::start() {
  for (std::size_t i = 0; i < kBuffers; ++i) {
    buffers_[i].reset(new (std::nothrow) std::uint8_t[kBlockSize]);
    if (!buffers_[i]) return false;
    ring_.slots()[i].bytes = buffers_[i].get();
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) return false;
  // What is left of a file is known now, before the run reads on.
  thread_ = std::thread([this, left = state_.remaining] { work(left); });
  return true;
}

void InputThread::stop() {
  if (thread_.joinable()) {
    ring_.close();
    const std::uint64_t one = 1;
    // Best effort: the reader also looks at the ring after every read.
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (wake_ >= 0) closeFile(wake_);
}

ssize_t InputThread::readSome(std::span<std::uint8_t> into) {
  if (state_.read) return state_.read(into);
  if (state_.streamInput) {
    // A stream may keep the read waiting for ever: wait until it has bytes
    // or the run stops.
    pollfd waits[2] = {{state_.inputFile, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (::poll(waits, 2, -1) < 0) {
      if (errno != EINTR) return -1;
    }
    if (waits[1].revents != 0) {
      errno = ECANCELED;
      return -1;
    }
  }
  return ::read(state_.inputFile, into.data(), into.size());
}

void InputThread::work(std::uint64_t left) {
  bool done = false;
  while (!done) {
    Filled* filled = ring_.free();
    if (filled == nullptr) return;  // the run stopped
    // A whole block, as the run would read it: of a file as much as is left,
    // of a stream until the block is full or the stream ends.
    std::uint8_t* const buffer = filled->bytes;
    *filled = Filled{buffer};
    const std::size_t want =
        state_.streamInput ? kBlockSize
                           : static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, left));
    while (filled->length < want) {
      const ssize_t n = readSome({buffer + filled->length, want - filled->length});
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        filled->error = errno;
        break;
      }
      if (n == 0) {
        if (!state_.streamInput) filled->error = kShortRead;
        filled->end = true;
        break;
      }
      filled->length += static_cast<std::size_t>(n);
    }
    if (!state_.streamInput) {
      left -= filled->length;
      if (left == 0) filled->end = true;
    }
    done = filled->end || filled->error != 0;
    if (ring_.closed()) return;
    ring_.fill();
  }
  // Nothing follows the last block: the run takes what is filled.
  ring_.close();
}

int InputThread::take(std::span<std::uint8_t> into, std::size_t& got, bool& ended) {
  got = 0;
  ended = false;
  // What a full block leaves, the end or a failed read included, waits for
  // the next one, as the next read would meet it.
  while (got < into.size()) {
    Filled* next = ring_.next();
    if (next == nullptr) return ECANCELED;  // stopped
    const std::size_t n = std::min(into.size() - got, next->length - next->taken);
    std::memcpy(into.data() + got, next->bytes + next->taken, n);
    next->taken += n;
    got += n;
    if (next->taken < next->length) continue;
    if (next->error != 0 || next->end) {
      if (got == into.size() && n > 0) return 0;
      if (next->error != 0) return next->error;
      ended = true;
      return 0;
    }
    ring_.take();
  }
  return 0;
}

}  // namespace tranko
