/*
 * Turns system clock instants into whole milliseconds that are never negative. In test builds the
 * current time can be replaced by a fixed value held in an atomic.
 */
#include "base/clock.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace parlune::base {

std::int64_t unix_millis(std::chrono::system_clock::time_point instant) {
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  return std::max<std::int64_t>(millis, 0);
}

#ifdef PARLUNE_TESTING
namespace {
// Marks the clock as not fixed, so this one value cannot itself be set as a time.
constexpr std::int64_t kFree = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> test_wall_clock{kFree};
}  // namespace

void set_test_wall_clock(std::optional<std::int64_t> unix_ms) { test_wall_clock.store(unix_ms.value_or(kFree)); }

std::int64_t now_unix_millis() {
  // Loaded once, so the test and the returned value agree even if another thread changes the
  // setting in between. A fixed value is returned as given, without the clamp to 0.
  const auto fixed = test_wall_clock.load();
  return fixed != kFree ? fixed : unix_millis(std::chrono::system_clock::now());
}
#else
std::int64_t now_unix_millis() { return unix_millis(std::chrono::system_clock::now()); }
#endif

}  // namespace parlune::base
