/*
 * Supplies real monotonic time through one function-local static, built on the first call and
 * shared by callers.
 */
#include "rt/clock.h"

namespace parlune::rt {

namespace {

class SteadyClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const Clock& steady_clock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace parlune::rt
