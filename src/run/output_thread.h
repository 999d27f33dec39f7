// Writing the output while the next block is converted: the converter's
// output goes into a few fixed buffers that a thread of its own writes, in
// order and in the same writes as the run itself would make.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <thread>

#include "convert/converter.h"
#include "run/buffer_ring.h"
#include "run/run_state.h"

namespace tranko {

class OutputThread {
 public:
  explicit OutputThread(RunState& state) : state_(state) {}
  ~OutputThread() { finish(); }
  OutputThread(const OutputThread&) = delete;
  OutputThread& operator=(const OutputThread&) = delete;

  // Whether the thread pays: a second processor to run it on.
  static bool worthIt();

  // Starts the thread; false (nothing started) when memory is short. With
  // `gather`, the pieces of output are gathered into writes of more than a
  // block, as gatherOutput() gathers them without the thread.
  bool start(bool gather);
  bool running() const { return thread_.joinable(); }

  // The sink that hands the output to the thread.
  Sink sink();

  // Waits until everything handed over is written and ends the thread.
  // False when a write failed: the run's failure is then that write's.
  bool finish();

 private:
  // Few enough buffers to stay in the processor's cache while they wait.
  static constexpr std::size_t kBuffers = 3;
  struct Written {
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
  };

  std::uint8_t* room();
  int take(std::size_t length);
  void work();

  RunState& state_;
  std::array<std::unique_ptr<std::uint8_t[]>, kBuffers> buffers_;
  // The writer, which only writes behind, is woken once two buffers wait.
  BufferRing<Written, kBuffers, 1, 2> ring_;
  Written* current_ = nullptr;  // handed out and not yet written
  bool gather_ = false;
  // Set by the writer before it closes the ring.
  Failure failure_;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace tranko
