/*
 * Checks that a watchdog's token fires with its parent or at its time limit, and that the reason
 * recorded first stays.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "rt/watchdog.h"

namespace parlune::rt {
namespace {

using namespace std::chrono_literals;

TEST(Watchdog, FiresWithItsParentOrItsLimitAndKeepsTheFirstReason) {
  {
    const CancellationToken parent;
    // An hour cannot pass during the test, so only the parent can fire this one.
    const Watchdog watchdog(parent, 1h);
    EXPECT_FALSE(watchdog.fired());
    parent.cancel();
    EXPECT_TRUE(watchdog.token().is_cancelled());
    EXPECT_EQ(watchdog.fired(), RaceLoss::Cancelled);
  }
  {
    const CancellationToken parent;
    const Watchdog watchdog(parent, 10ms);
    EXPECT_TRUE(watchdog.token().wait_for(1min));
    EXPECT_EQ(watchdog.fired(), RaceLoss::TimedOut);
    parent.cancel();
    // The later cancel of the parent must not turn TimedOut into Cancelled.
    EXPECT_EQ(watchdog.fired(), RaceLoss::TimedOut);
  }
  {
    const CancellationToken parent;
    parent.cancel();
    const Watchdog watchdog(parent, 1h);  // a parent fired before the start
    EXPECT_EQ(watchdog.fired(), RaceLoss::Cancelled);
  }
}

}  // namespace
}  // namespace parlune::rt
