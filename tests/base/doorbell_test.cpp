#include "base/doorbell.h"

#include <gtest/gtest.h>

#include <thread>

namespace parlune::base {
namespace {

using namespace std::chrono_literals;

TEST(Doorbell, APressIsKeptForTheNextWaitAndCountsOnce) {
  Doorbell bell;
  EXPECT_FALSE(bell.wait_for(0ms));
  bell.press();
  bell.press();
  EXPECT_TRUE(bell.wait_for(0ms));
  EXPECT_FALSE(bell.wait_for(1ms));
}

TEST(Doorbell, APressFromAnotherThreadEndsTheWait) {
  Doorbell bell;
  for (int round = 0; round < 100; ++round) {
    std::jthread presser([&] { bell.press(); });
    // Before or during the wait, the press ends it long before the timeout.
    ASSERT_TRUE(bell.wait_for(60s)) << "round " << round;
  }
}

}  // namespace
}  // namespace parlune::base
