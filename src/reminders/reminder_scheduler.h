// The background check that gives each interview reminder once per start
// time: a desktop notification, then the "interview-reminder" event.
#pragma once

#include <chrono>
#include <memory>

#include "app_session/app_session_state.h"
#include "db/repo.h"
#include "lib/app_handle.h"
#include "reminders/reminder_state.h"
#include "rt/clock.h"

namespace parlune::reminders {

inline constexpr std::chrono::seconds kCheckPeriod{30};
// A notification service that does not answer by then counts as not shown, so
// a hung service cannot hold the live-session lock.
inline constexpr std::chrono::seconds kNotificationLimit{2};

// Ticks on the multiples of the period from the start; a tick missed by a
// whole period or more is skipped, never caught up.
class CheckTicks {
 public:
  CheckTicks(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::duration period)
      : start_(start), period_(period), next_(start) {}
  // True when a check is due at `now`; moves on to the next tick either way.
  bool due(std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::time_point next() const { return next_; }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration period_;
  std::chrono::steady_clock::time_point next_;
};

struct SchedulerParts {
  std::weak_ptr<lib::AppHandle> app;  // the program owns the scheduler's state, not the other way round
  db::DbRepo db;
  std::shared_ptr<app_session::AppSessionState> sessions;
  ReminderState* state = nullptr;  // outlives the loop unless a check drops the program (alive_flag)
  const rt::Clock* clock = &rt::steady_clock();
  std::chrono::steady_clock::duration notification_limit = kNotificationLimit;
};

// One check under the live-session lock. False when the token ended it.
bool run_reminder_check(const SchedulerParts& parts, const rt::CancellationToken& token);

// The loop, on the calling thread, until the token is cancelled or the
// program is gone.
void run_reminder_scheduler(const SchedulerParts& parts, const rt::CancellationToken& token);

// Starts the loop on a thread of its own under a child of ReminderState's token.
// Nothing starts when a state it needs is not registered.
void start_reminder_scheduler(std::shared_ptr<lib::AppHandle> app);

}  // namespace parlune::reminders
