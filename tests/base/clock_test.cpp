/*
 * Checks that a time point becomes whole milliseconds since the Unix epoch, cut down from finer
 * units, and that times before the epoch give 0.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(Clock, UnixMillisFollowsTheSystemClockAndStopsAtTheEpoch) {
  const system_clock::time_point epoch{};
  EXPECT_EQ(unix_millis(epoch + milliseconds(1'700'000'000'123)), 1'700'000'000'123);
  EXPECT_EQ(unix_millis(epoch + std::chrono::microseconds(1'999)), 1);  // whole milliseconds
  EXPECT_EQ(unix_millis(epoch), 0);
  EXPECT_EQ(unix_millis(epoch - milliseconds(5)), 0);
  EXPECT_EQ(unix_millis(epoch - std::chrono::microseconds(1)), 0);

  // Two readings of the system clock bracket the call, so no fixed time is needed.
  const auto before = unix_millis(system_clock::now());
  const auto now = now_unix_millis();
  EXPECT_GE(now, before);
  EXPECT_LE(now, unix_millis(system_clock::now()));
}

}  // namespace
}  // namespace parlune::base
