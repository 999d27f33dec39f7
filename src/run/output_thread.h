// Writing the output while the next block is converted: the converter's
// output goes into a few fixed buffers that a thread of its own writes, in
// order and in the same writes as the run itself would make.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "convert/converter.h"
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

  // Starts the thread; false (nothing started) when memory is short.
  bool start();
  bool running() const { return thread_.joinable(); }

  // The sink that hands the output to the thread.
  Sink sink();

  // Waits until everything handed over is written and ends the thread.
  // False when a write failed: the run's failure is then that write's.
  bool finish();

 private:
  static constexpr std::size_t kBuffers = 4;
  struct Written {
    std::uint8_t* bytes;
    std::size_t length;
  };

  std::uint8_t* room();
  int take(const std::uint8_t* bytes, std::size_t length);
  void work();

  RunState& state_;
  std::array<std::unique_ptr<std::uint8_t[]>, kBuffers> buffers_;
  std::mutex mutex_;
  std::condition_variable forWriter_;
  std::condition_variable forConverter_;
  std::vector<std::uint8_t*> free_;
  std::deque<Written> queue_;
  std::uint8_t* current_ = nullptr;  // handed out and not yet filled
  bool closing_ = false;
  bool failed_ = false;
  Failure failure_;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace tranko
