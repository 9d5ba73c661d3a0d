// Monotonic time behind an interface, so that tests can drive timers and
// windows with a clock of their own.
#pragma once

#include <chrono>

namespace parlune::rt {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
};

// The process's steady clock.
const Clock& steady_clock();

}  // namespace parlune::rt
