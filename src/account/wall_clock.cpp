/*
 * Drops the milliseconds, so 1999 reads as 1; the shifted clock adds its atomic offset at each
 * reading.
 */
#include "account/wall_clock.h"

#include "base/clock.h"

namespace parlune::account {

std::int64_t SystemWallClock::unix_secs() const { return base::now_unix_millis() / 1000; }

std::int64_t ShiftedWallClock::unix_secs() const { return base::now_unix_millis() / 1000 + shift_.load(); }

}  // namespace parlune::account
