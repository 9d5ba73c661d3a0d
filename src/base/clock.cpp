#include "base/clock.h"

#include <algorithm>

namespace parlune::base {

std::int64_t unix_millis(std::chrono::system_clock::time_point instant) {
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  return std::max<std::int64_t>(millis, 0);
}

std::int64_t now_unix_millis() { return unix_millis(std::chrono::system_clock::now()); }

}  // namespace parlune::base
