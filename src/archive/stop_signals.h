// SIGINT, SIGTERM and SIGHUP during an archive run: they are blocked in every
// thread and taken by a thread of their own, which asks the run to stop; the
// run then cleans up and dies of the signal it got.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace tranko {

class StopSignals {
 public:
  // Blocks the signals in the calling thread (and the threads it starts from
  // now on) and starts waiting for them; `stop` is set when one comes.
  explicit StopSignals(std::atomic<bool>& stop);
  // Stops waiting and unblocks the signals.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that came, or 0.
  int caught() const { return caught_.load(); }

 private:
  sigset_t previous_;
  sigset_t set_;
  std::atomic<int> caught_{0};
  std::thread waiter_;
};

}  // namespace tranko
