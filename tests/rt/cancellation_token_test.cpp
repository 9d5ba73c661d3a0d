/*
 * Checks how cancellation spreads through tokens, wakes waiting threads and runs callbacks. Copies
 * share one state, while a child follows its parent but cannot cancel it. A callback belongs to
 * its registration object, so that object's lifetime decides whether it still runs.
 */
#include "rt/cancellation_token.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace parlune::rt {
namespace {

using namespace std::chrono_literals;

TEST(CancellationToken, ClonesShareOneStateAndChildrenFollowTheirParent) {
  CancellationToken root;
  CancellationToken clone = root;
  auto child = root.child();
  auto grandchild = child.child();

  grandchild.cancel();
  EXPECT_TRUE(grandchild.is_cancelled());
  EXPECT_FALSE(child.is_cancelled()) << "a child's cancel must not reach its parent";

  clone.cancel();
  EXPECT_TRUE(root.is_cancelled());
  EXPECT_TRUE(child.is_cancelled());
  // Covers a child made too late to hear the cancel itself.
  EXPECT_TRUE(root.child().is_cancelled()) << "a child of a cancelled token starts cancelled";
}

TEST(CancellationToken, WaitEndsOnCancelFromAnotherThreadOrAtTheDeadline) {
  CancellationToken token;
  EXPECT_FALSE(token.wait_for(20ms));

  // The thread captures a copy, so its cancel reaches the waiting token through the shared state.
  std::thread canceller([token] { token.cancel(); });
  token.wait();
  canceller.join();
  EXPECT_TRUE(token.wait_for(0ms));
}

TEST(CancellationToken, CallbacksRunOnceAndNotAfterTheirRegistrationIsGone) {
  CancellationToken token;
  std::atomic<int> kept = 0;
  std::atomic<int> dropped = 0;
  auto keep = token.on_cancel([&] { ++kept; });
  {
    // The registration ends with this block, before the cancel, so its callback must not run.
    auto drop = token.on_cancel([&] { ++dropped; });
  }

  token.cancel();
  token.cancel();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);

  int late = 0;
  auto after = token.on_cancel([&] { ++late; });
  EXPECT_EQ(late, 1) << "registering on a cancelled token runs the callback at once";
}

TEST(CancellationToken, DroppingARegistrationWaitsForItsRunningCallback) {
  CancellationToken token;
  std::atomic<bool> entered = false;
  std::atomic<bool> finished = false;
  CancellationToken release;
  // Held by pointer so that another thread can destroy the registration while its callback is
  // blocked on the second token.
  auto registration = std::make_unique<CancellationToken::Registration>(token.on_cancel([&] {
    entered = true;
    release.wait();
    finished = true;
  }));

  std::thread canceller([&] { token.cancel(); });
  while (!entered) std::this_thread::yield();
  std::thread dropper([&] {
    registration.reset();
    EXPECT_TRUE(finished) << "the registration was gone while its callback still ran";
  });
  release.cancel();
  dropper.join();
  canceller.join();
}

}  // namespace
}  // namespace parlune::rt
