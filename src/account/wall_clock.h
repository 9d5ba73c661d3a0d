// Whole seconds since 1970, the unit of every expiry and resend time of the
// account; behind an interface so that tests and the test host can move it.
#pragma once

#include <atomic>
#include <cstdint>

namespace parlune::account {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Never negative: a clock set before 1970 reads 0.
  virtual std::int64_t unix_secs() const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  std::int64_t unix_secs() const override;
};

// The system clock moved forward by a settable number of seconds.
class ShiftedWallClock final : public WallClock {
 public:
  std::int64_t unix_secs() const override;
  void advance(std::int64_t seconds) { shift_ += seconds; }

 private:
  std::atomic<std::int64_t> shift_ = 0;
};

}  // namespace parlune::account
