#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "rt/detached_threads.h"
#include "rt/wake_signal.h"

namespace parlune::rt {
namespace {

using namespace std::chrono_literals;

// What the thread holds goes before the join sees it end; a thread still
// running at the limit makes the join answer false, and is waited for later.
TEST(DetachedThreads, TheJoinWaitsForTheThreadAndWhatItHolds) {
  WakeSignal release;
  auto waiter = release.listen();
  std::atomic<bool> held_destroyed = false;
  struct Held {
    explicit Held(std::atomic<bool>& flag) : destroyed(flag) {}
    ~Held() { destroyed = true; }
    std::atomic<bool>& destroyed;
  };
  auto held = std::make_shared<Held>(held_destroyed);
  ASSERT_TRUE(spawn_detached([held = std::move(held), &waiter] {
    (void)waiter.wait_until(std::chrono::steady_clock::now() + std::chrono::minutes(1));
  }));

  EXPECT_FALSE(join_detached_threads(10ms));
  EXPECT_FALSE(held_destroyed);
  release.notify_all();
  EXPECT_TRUE(join_detached_threads(std::chrono::minutes(1)));
  EXPECT_TRUE(held_destroyed);
}

}  // namespace
}  // namespace parlune::rt
