#include "run/buffer_ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace tranko {
namespace {

// Numbers through a ring of three, with a pause now and then on either side
// so that each side finds the ring full or empty and sleeps: the taker gets
// every number once, in order, and then the end.
template <std::uint32_t FillerWakeAt, std::uint32_t TakerWakeAt>
void passNumbers() {
  BufferRing<std::uint32_t, 3, FillerWakeAt, TakerWakeAt> ring;
  constexpr std::uint32_t kCount = 20000;
  std::thread filler([&] {
    for (std::uint32_t n = 0; n < kCount; ++n) {
      std::uint32_t* slot = ring.free();
      ASSERT_NE(slot, nullptr);
      *slot = n;
      ring.fill();
      if (n % 1000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ring.close();
  });
  std::vector<std::uint32_t> taken;
  while (const std::uint32_t* slot = ring.next()) {
    taken.push_back(*slot);
    ring.take();
    if (taken.size() % 1500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  filler.join();
  ASSERT_EQ(taken.size(), kCount);
  for (std::uint32_t n = 0; n < kCount; ++n) ASSERT_EQ(taken[n], n);
}

TEST(BufferRing, EveryBufferArrivesInOrderWhoeverIsWokenLate) {
  passNumbers<1, 1>();
  passNumbers<2, 1>();
  passNumbers<1, 2>();
}

// A filler asleep on a full ring, and a taker asleep on an empty one, stop
// waiting when the other side closes the ring.
TEST(BufferRing, ClosingWakesTheOtherSide) {
  BufferRing<int, 3, 2, 2> full;
  std::thread filler([&] {
    while (int* slot = full.free()) {
      *slot = 1;
      full.fill();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  full.close();
  filler.join();

  BufferRing<int, 3, 2, 2> empty;
  std::thread taker([&] { EXPECT_EQ(empty.next(), nullptr); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  empty.close();
  taker.join();
}

}  // namespace
}  // namespace tranko
