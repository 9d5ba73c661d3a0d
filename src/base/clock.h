// Wall-clock time stamps shared by every subsystem.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace parlune::base {

// Whole milliseconds since 1970-01-01 00:00 UTC from the system clock; 0 for a
// clock set before 1970. Follows the clock when it is set back (not monotonic).
std::int64_t now_unix_millis();

#ifdef PARLUNE_TESTING
// Fixes what now_unix_millis() answers, or frees it again with nothing.
void set_test_wall_clock(std::optional<std::int64_t> unix_ms);
#endif

// The same rule for a given instant.
std::int64_t unix_millis(std::chrono::system_clock::time_point instant);

}  // namespace parlune::base
