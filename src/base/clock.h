// Wall-clock time stamps shared by every subsystem.
#pragma once

#include <chrono>
#include <cstdint>

namespace parlune::base {

// Whole milliseconds since 1970-01-01 00:00 UTC from the system clock; 0 for a
// clock set before 1970. Follows the clock when it is set back (not monotonic).
std::int64_t now_unix_millis();

// The same rule for a given instant.
std::int64_t unix_millis(std::chrono::system_clock::time_point instant);

}  // namespace parlune::base
