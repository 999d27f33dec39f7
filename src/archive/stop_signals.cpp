#include "archive/stop_signals.h"

#include <pthread.h>

namespace tranko {
namespace {

// Ends the waiting thread; never sent to the process.
constexpr int kDone = SIGUSR1;

}  // namespace

StopSignals::StopSignals(std::atomic<bool>& stop) {
  sigemptyset(&set_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, kDone}) sigaddset(&set_, signal);
  pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  try {
    waiter_ = std::thread([this, &stop] {
      for (;;) {
        int signal = 0;
        if (sigwait(&set_, &signal) != 0 || signal == kDone) return;
        int none = 0;
        caught_.compare_exchange_strong(none, signal);
        stop.store(true);
      }
    });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    throw;
  }
}

StopSignals::~StopSignals() {
  pthread_kill(waiter_.native_handle(), kDone);
  waiter_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tranko
