// Reading the input ahead while the block before is converted: a thread of
// its own reads the input into a few fixed buffers, in order, and the run
// takes from them exactly the bytes each block would have read, so that the
// blocks and the writes are the same as without it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

#include "run/buffer_ring.h"
#include "run/run_state.h"

namespace tranko {

class InputThread {
 public:
  explicit InputThread(RunState& state) : state_(state) {}
  ~InputThread() { stop(); }
  InputThread(const InputThread&) = delete;
  InputThread& operator=(const InputThread&) = delete;

  // Starts reading what is left of the input: of a file, the `remaining`
  // bytes of its size; of a stream, all until its end. False (nothing
  // started) when memory or a descriptor is short.
  bool start();

  // Copies input into `into` until it is full or the input ends (then
  // `ended`); gives 0, or the errno of a failed read (kShortRead for a file
  // that ended before its size), once the bytes before the failure are
  // taken. `got` is how many bytes were copied.
  int take(std::span<std::uint8_t> into, std::size_t& got, bool& ended);

  // Ends the thread, reading no more; a read that waits on a stream is
  // woken.
  void stop();

 private:
  // Few enough blocks to stay in the processor's cache while they wait.
  static constexpr std::size_t kBuffers = 3;
  struct Filled {
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    std::size_t taken = 0;
    int error = 0;     // after these bytes, a read failed
    bool end = false;  // after these bytes, the input ends
  };

  // Reads on; `left` is what is left of a file.
  void work(std::uint64_t left);
  // One read into the bytes, waiting for a stream without blocking stop().
  ssize_t readSome(std::span<std::uint8_t> into);

  RunState& state_;
  std::array<std::unique_ptr<std::uint8_t[]>, kBuffers> buffers_;
  // The reader, which only reads ahead, is woken once two blocks are free.
  BufferRing<Filled, kBuffers, 2, 1> ring_;
  int wake_ = -1;  // an eventfd that stop() signals
  std::thread thread_;
};

}  // namespace tranko
