// A ring of buffers handed from one thread to another. Each side spins a
// little before it sleeps, and a side is woken only when it really sleeps,
// that is when the ring was empty (the taker) or full (the filler): a run
// whose threads keep pace makes no system call for the hand-over at all.
// A side that only helps (reads ahead, writes behind) may ask to be woken
// only once two buffers wait for it, so that the converting side, which
// sets the pace when it is the slowest, pays for a wake-up every other
// buffer at most.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tranko {

// One side's waiting: spin, then sleep on a futex until the other side
// signals. The signal costs a system call only when this side sleeps.
class Waiting {
 public:
  // Returns once `ready()` holds.
  template <typename Ready>
  void until(Ready ready) {
    // A block takes some tens of microseconds to read, convert or write:
    // about that long a spin sees the other side's next block come.
    for (int i = 0; i < kSpins; ++i) {
      if (ready()) return;
      relax();
    }
    for (;;) {
      const std::uint32_t seen = events_.load();
      sleeping_.store(true);
      if (ready()) break;
      ::syscall(SYS_futex, word(), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
      sleeping_.store(false);
    }
    sleeping_.store(false);
  }

  // After a change that may make the waiting side ready; a side that sleeps
  // is woken when `wake` says that enough is ready for it.
  void signal(bool wake) {
    events_.fetch_add(1);
    if (wake && sleeping_.load()) {
      ::syscall(SYS_futex, word(), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
  }

 private:
  static constexpr int kSpins = 1000;

  static void relax() {
#if defined(__x86_64__)
    _mm_pause();
#endif
  }
  std::uint32_t* word() {
    return reinterpret_cast<std::uint32_t*>(&events_);
  }

  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  std::atomic<std::uint32_t> events_{0};
  std::atomic<bool> sleeping_{false};
};

// `Count` slots, filled in order by one thread and taken in the same order
// by another. Either side may close the ring: the other then stops waiting.
// A side that sleeps is woken once `FillerWakeAt` free slots (for the
// filler) or `TakerWakeAt` filled slots (for the taker) wait for it, or the
// ring closes; as it never sleeps while that many wait, and the other side
// waits only on a full or an empty ring, neither can wait for ever.
template <typename Slot, std::size_t Count, std::uint32_t FillerWakeAt = 1,
          std::uint32_t TakerWakeAt = 1>
class BufferRing {
  static_assert(FillerWakeAt >= 1 && FillerWakeAt <= Count);
  static_assert(TakerWakeAt >= 1 && TakerWakeAt <= Count);

 public:
  std::array<Slot, Count>& slots() { return slots_; }

  // The filler's next slot, once it is free; nullptr once the ring is closed.
  Slot* free() {
    const std::uint32_t filled = filled_.load(std::memory_order_relaxed);
    forFiller_.until([&] { return closed() || filled - taken_.load() < Count; });
    return closed() ? nullptr : &slots_[filled % Count];
  }
  // Hands the slot that free() gave to the taker. The filler's last slot
  // is followed by close(), which wakes the taker whatever waits.
  void fill() {
    const std::uint32_t waiting = filled_.fetch_add(1) + 1 - taken_.load();
    forTaker_.signal(waiting >= TakerWakeAt);
  }

  // The taker's next slot, once it is filled; nullptr once the ring is
  // closed and nothing filled is left.
  Slot* next() {
    const std::uint32_t taken = taken_.load(std::memory_order_relaxed);
    forTaker_.until([&] { return closed() || filled_.load() != taken; });
    return filled_.load() != taken ? &slots_[taken % Count] : nullptr;
  }
  // Gives the slot that next() gave back to the filler.
  void take() {
    const std::uint32_t left = filled_.load() - (taken_.fetch_add(1) + 1);
    forFiller_.signal(Count - left >= FillerWakeAt);
  }

  // Makes both sides stop waiting; what is filled can still be taken.
  void close() {
    closed_.store(true);
    forTaker_.signal(true);
    forFiller_.signal(true);
  }
  bool closed() const { return closed_.load(); }

 private:
  std::array<Slot, Count> slots_{};
  // Slots filled and taken so far; they wrap around together.
  alignas(64) std::atomic<std::uint32_t> filled_{0};
  alignas(64) std::atomic<std::uint32_t> taken_{0};
  alignas(64) std::atomic<bool> closed_{false};
  alignas(64) Waiting forFiller_;
  alignas(64) Waiting forTaker_;
};

}  // namespace tranko
