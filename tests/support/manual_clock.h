// A clock that moves only when the test moves it.
#pragma once

#include <atomic>
#include <chrono>

#include "rt/clock.h"

namespace parlune::testing {

class ManualClock final : public rt::Clock {
 public:
  explicit ManualClock(std::chrono::steady_clock::time_point start = std::chrono::steady_clock::time_point{
                           std::chrono::hours(1)})
      : now_(start) {}

  std::chrono::steady_clock::time_point now() const override { return now_.load(); }
  void advance(std::chrono::steady_clock::duration step) { now_.store(now_.load() + step); }

 private:
  std::atomic<std::chrono::steady_clock::time_point> now_;
};

}  // namespace parlune::testing
