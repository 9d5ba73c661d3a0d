// A clock that moves only when the test moves it.
#pragma once

#include <atomic>
#include <chrono>

#include "account/wall_clock.h"
#include "rt/clock.h"

namespace parlune::testing {

class ManualClock final : public rt::Clock {
 public:
  explicit ManualClock(
      std::chrono::steady_clock::time_point start = std::chrono::steady_clock::time_point{std::chrono::hours(1)})
      : now_(start) {}

  std::chrono::steady_clock::time_point now() const override { return now_.load(); }
  void advance(std::chrono::steady_clock::duration step) { now_.store(now_.load() + step); }

 private:
  std::atomic<std::chrono::steady_clock::time_point> now_;
};

// Unix seconds that move only when the test moves them.
class ManualWallClock final : public account::WallClock {
 public:
  explicit ManualWallClock(std::int64_t start = 1'800'000'000) : now_(start) {}

  std::int64_t unix_secs() const override { return now_.load(); }
  void advance(std::int64_t seconds) { now_ += seconds; }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace parlune::testing
