/*
 * Runs the reminder loop on its own thread: it sleeps until a tick, a nudge or a check request,
 * then takes the due reminders and announces each one. Ticks follow the injected clock, while
 * sleeping and the notification limit use the real steady clock. The loop holds the program only
 * weakly and reaches ReminderState through a raw pointer, so a check may end with both destroyed.
 * That is why the alive flag is read after each check, before the state is touched again.
 */
#include "reminders/reminder_scheduler.h"

#include <thread>

#include <spdlog/spdlog.h>

#include "base/clock.h"
#include "base/thread_name.h"
#include "db/productivity/reminders.h"
#include "lib/core_texts.h"
#include "productivity/history_texts.h"
#include "records/ordered_value.h"
#include "rt/oneshot.h"
#include "rt/task_pool.h"

namespace parlune::reminders {
namespace {

bool show_notification(const SchedulerParts& parts, const std::shared_ptr<lib::AppHandle>& app,
                       const productivity::ScheduledReminder& reminder) {
  auto [reply, answer] = rt::oneshot<bool>();
  // The job shares ownership of the sender, so an answer that comes after the time limit still has
  // a valid object to send through.
  auto shared_reply = std::make_shared<rt::OneshotSender<bool>>(std::move(reply));
  const auto& words = lib::core_texts(*app);
  const std::string body = reminder.title + words.reminder_body_suffix;
  rt::spawn_blocking([app, title = words.reminder_title, body, shared_reply] {
    const auto shown = app->desktop().notifications.notify(title, body);
    if (!shown) spdlog::warn("reminder notification not shown: {}", shown.error());
    shared_reply->send(shown.has_value());
  });
  const auto shown = answer.recv(nullptr, std::chrono::steady_clock::now() + parts.notification_limit);
  if (!shown) spdlog::warn("reminder notification did not answer in time");
  // A refusal and a timeout both count as not shown, though a slow service may still display the
  // notification later.
  return shown.value_or(false);
}

}  // namespace

bool CheckTicks::due(std::chrono::steady_clock::time_point now) {
  if (now < next_) return false;
  // With start 0, period 30 and next 30, a call at 95 is 65 late: the next tick becomes (95 / 30 +
  // 1) * 30 = 120 and no check runs. A call at 50 is only 20 late, so it runs and the next tick is
  // 60.
  if (now - next_ >= period_) {
    next_ = start_ + ((now - start_) / period_ + 1) * period_;
    return false;
  }
  next_ += period_;
  return true;
}

bool run_reminder_check(const SchedulerParts& parts, const rt::CancellationToken& token) {
  // Declared before the lock, so it is released after it. If this was the last handle, the program
  // is destroyed as this function returns.
  const auto app = parts.app.lock();
  if (!app) return false;
  // Session start and stop wait meanwhile; the wait for it ignores the token.
  const auto held = parts.sessions->active_session_id.lock();
  auto due = db::take_due_reminders(parts.db, base::now_unix_millis());
  if (!due) {
    spdlog::warn("reminder check failed: {}", display(due.error()));
    // A storage failure costs only this check; true keeps the loop running.
    return true;
  }
  for (auto& reminder : *due) {
    if (token.is_cancelled()) return false;
    // Set before the event is built, so that its receiver learns whether the desktop notification
    // appeared.
    reminder.nativeSent = show_notification(parts, app, reminder);
    if (token.is_cancelled()) return false;
    if (auto emitted = app->emit(productivity::kInterviewReminderEvent, records::to_ordered_value(reminder));
        !emitted) {
      spdlog::warn("interview-reminder could not be emitted: {}", emitted.error());
    }
  }
  return true;
}

void run_reminder_scheduler(const SchedulerParts& parts, const rt::CancellationToken& token) {
  // Taken up front as a shared copy, since the state itself may be gone when the flag is read.
  const auto alive = parts.state->alive_flag();
  CheckTicks ticks(parts.clock->now(), kCheckPeriod);
  std::uint64_t nudges_seen = 0;
  while (!token.is_cancelled()) {
    std::uint64_t ticket = 0;
    if (!ticks.due(parts.clock->now())) {
      // Only the remaining time comes from the injected clock; it is then added to the real one.
      // When a test moves the clock, a nudge is needed to cut the sleep short.
      const auto wait = ticks.next() - parts.clock->now();
      const auto wake = parts.state->wait(token, std::chrono::steady_clock::now() + wait, nudges_seen);
      ticket = wake.check_ticket;
      nudges_seen = wake.nudges_seen;
      if (token.is_cancelled()) break;
      // A requested check skips this test, so it does not use up the periodic tick.
      if (ticket == 0 && !ticks.due(parts.clock->now())) continue;
    }
    const bool went_on = run_reminder_check(parts, token);
    // The check may have dropped the program's last handle, and the state with it.
    if (!alive->load()) return;
    if (ticket != 0) parts.state->check_done(ticket);
    if (!went_on) break;
  }
  parts.state->scheduler_ended();
}

void start_reminder_scheduler(std::shared_ptr<lib::AppHandle> app) {
  auto& states = app->states();
  auto state = states.find<ReminderState>();
  auto db = states.find<db::DbRepo>();
  auto sessions = states.find<app_session::AppSessionState>();
  if (!state || !db || !sessions) {
    spdlog::warn("reminder scheduler not started: its state is not registered");
    return;
  }
  // The state goes in as a raw pointer because its destructor ends this thread; a shared one would
  // let the thread keep the state alive.
  SchedulerParts parts{app, *db, std::move(sessions), state.get()};
  state->scheduler_started(std::thread([parts = std::move(parts), token = state->token.child()] {
    base::name_current_thread("parlune-remind");
    run_reminder_scheduler(parts, token);
  }));
}

}  // namespace parlune::reminders
