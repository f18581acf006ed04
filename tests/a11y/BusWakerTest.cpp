// The waker of the AT-SPI bridge: each arrival of data wakes the loop, also
// while what came before is still unread, a deadline wakes it once, and a
// call that changes nothing costs no wake-up.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "a11y/atspi/BusWaker.h"
#include "backends/headless/HeadlessBackend.h"

namespace {

// A backend that counts its wake-ups, which come from the waker's thread.
class TCountingBackend : public cl::THeadlessBackend {
 public:
  void Wake() override { ++Wakes; }
  std::atomic<int> Wakes{0};
};

class BusWakerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Pair), 0); }
  void TearDown() override {
    close(Pair[0]);
    close(Pair[1]);
  }
  // Waits up to 2 s for the count to reach `n`, then a little longer to see
  // that it goes no further.
  int SettledWakes(int n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Backend.Wakes < n && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Backend.Wakes;
  }
  void Send() { ASSERT_EQ(write(Pair[1], "x", 1), 1); }

  TCountingBackend Backend;
  int Pair[2] = {-1, -1};
};

TEST_F(BusWakerTest, EachArrivalWakesTheLoopOnceReadOrNot) {
  cl::TBusWaker waker(Backend);
  waker.Arm({{Pair[0], false}}, -1);
  EXPECT_EQ(SettledWakes(0), 0);
  Send();
  EXPECT_EQ(SettledWakes(1), 1);
  // Nothing read: the next arrival wakes the loop all the same.
  Send();
  EXPECT_EQ(SettledWakes(2), 2);
  // The same watches again change nothing.
  waker.Arm({{Pair[0], false}}, -1);
  EXPECT_EQ(SettledWakes(2), 2);
  EXPECT_EQ(waker.Wakes(), 2u);
}

TEST_F(BusWakerTest, ADeadlineWakesOnceAndRoomToWriteWakesWhereAsked) {
  cl::TBusWaker waker(Backend);
  waker.Arm({{Pair[0], false}}, cl::TBusWaker::SteadyMs() + 20);
  EXPECT_EQ(SettledWakes(1), 1);
  EXPECT_EQ(SettledWakes(1), 1);
  // A deadline already past (0) comes at once, also right after one that
  // fired.
  waker.Arm({{Pair[0], false}}, 0);
  EXPECT_EQ(SettledWakes(2), 2);
  // A socket with room reports it once when output is watched.
  waker.Arm({{Pair[0], true}}, -1);
  EXPECT_EQ(SettledWakes(3), 3);
  // Once the thread has taken a change (it does so at its next turn), a
  // descriptor no longer watched wakes nothing.
  waker.Arm({}, -1);
  EXPECT_EQ(SettledWakes(3), 3);
  Send();
  EXPECT_EQ(SettledWakes(3), 3);
}

}  // namespace
