/*
 * Keeps one reminder per interview plan and hands out those that are due. A scheduler calls
 * take_due_reminders with the current time in milliseconds; inside one transaction it reads the
 * enabled reminders, tests each against its plan and marks the ones it returns. The start time
 * kept in notified_for is what stops a reminder from being given twice.
 */
#include "db/productivity/reminders.h"

#include <optional>
#include <string>

#include <spdlog/spdlog.h>

#include "base/saturating_add.h"
#include "db/sqlite/transaction.h"
#include "db/stored_json.h"
#include "interviews/interview_plan_record.h"

namespace parlune::db {

namespace {

// Bare column names in DO UPDATE mean the values before the update, so the CASE still sees the old
// settings. Going from 30 to 15 minutes clears notified_for; saving 30 again keeps it.
constexpr std::string_view kUpsertReminder =
    "INSERT INTO interview_reminders(plan_id,enabled,minutes_before) VALUES(?1,?2,?3) "
    "ON CONFLICT(plan_id) DO UPDATE SET enabled=excluded.enabled,minutes_before=excluded.minutes_before,"
    "notified_for=CASE WHEN enabled!=excluded.enabled OR minutes_before!=excluded.minutes_before THEN NULL "
    "ELSE notified_for END";
constexpr std::string_view kListReminders = "SELECT plan_id,enabled,minutes_before FROM interview_reminders";
constexpr std::string_view kEnabledReminders =
    "SELECT p.id,p.payload,r.minutes_before,r.notified_for FROM interview_reminders r "
    "JOIN interview_plans p ON p.id=r.plan_id WHERE r.enabled=1";
constexpr std::string_view kMarkGiven = "UPDATE interview_reminders SET notified_for=?1 WHERE plan_id=?2";

constexpr std::int64_t kMinuteMs = 60'000;

struct EnabledReminder {
  std::string plan_id;
  std::string payload;
  std::uint32_t minutes_before;
  std::optional<std::int64_t> notified_for;
};

bool is_due(const interviews::InterviewPlan& plan, const EnabledReminder& reminder, std::int64_t now) {
  if (!plan.scheduledAt || plan.status != interviews::InterviewStatus::scheduled) return false;
  const std::int64_t start = *plan.scheduledAt;
  // The mark holds the start it was given for, not a mere flag, so a plan moved to another time
  // can be due again. An empty mark equals no start.
  if (reminder.notified_for == start) return false;
  // The cast comes before the minus because negating an unsigned value would wrap. With a start of
  // 1,000,000 ms and 10 minutes of lead, the window runs from 400,000 to 1,300,000. Saturating
  // sums keep an extreme start from overflowing.
  const std::int64_t opens =
      base::saturating_add(start, -static_cast<std::int64_t>(reminder.minutes_before) * kMinuteMs);
  const std::int64_t closes = base::saturating_add(start, kReminderGraceMs);
  return opens <= now && now <= closes;
}

Result<std::vector<productivity::ScheduledReminder>, DbError> take_due(Connection& c, std::int64_t now) {
  // All rows are collected before the loop starts, so the updates below do not touch the table
  // while it is still being read.
  auto enabled = c.query_all(kEnabledReminders, [](Row& row) {
    return EnabledReminder{row.text(0), row.text(1), row.uint32(2), row.optional_int64(3)};
  });
  if (!enabled) return unexpected(std::move(enabled.error()));

  std::vector<productivity::ScheduledReminder> due;
  for (auto& reminder : *enabled) {
    auto plan = from_stored_json<interviews::InterviewPlan>(std::move(reminder.payload));
    if (!plan) {
      spdlog::warn("Reminder of plan {} skipped: its stored plan does not read", reminder.plan_id);
      continue;
    }
    if (!is_due(*plan, reminder, now)) continue;
    // Marking comes before the push, so each reminder in the list has its mark. If one mark fails,
    // the caller gets the error and no list.
    if (auto marked = c.execute(kMarkGiven, *plan->scheduledAt, reminder.plan_id); !marked) {
      return unexpected(std::move(marked.error()));
    }
    due.push_back({reminder.plan_id, plan->title, *plan->scheduledAt, reminder.minutes_before, false});
  }
  return due;
}

}  // namespace

Result<void, DbError> save_reminder(const DbRepo& db, productivity::InterviewReminder reminder) {
  return db.run([r = std::move(reminder)](Connection& c) -> Result<void, DbError> {
    return c.execute(kUpsertReminder, r.planId, r.enabled, r.minutesBefore).map(ignore_count);
  });
}

Result<std::vector<productivity::InterviewReminder>, DbError> list_reminders(const DbRepo& db) {
  return db.run([](Connection& c) {
    return c.query_all(kListReminders, [](Row& row) {
      return productivity::InterviewReminder{row.text(0), row.boolean(1), row.uint32(2)};
    });
  });
}

Result<std::vector<productivity::ScheduledReminder>, DbError> take_due_reminders(const DbRepo& db, std::int64_t now) {
  return db.run([now](Connection& c) { return in_transaction(c, [now](Connection& t) { return take_due(t, now); }); });
}

}  // namespace parlune::db
