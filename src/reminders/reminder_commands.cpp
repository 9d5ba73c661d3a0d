/*
 * Validates reminder settings before they are stored, and registers the commands for listing,
 * saving and calendar export. Each registration names a handler and then the sources of its
 * parameters, which must follow the handler's parameter order. A save passes the lead time, the
 * plan and the schedule in turn, and reaches the database only when all three hold.
 */
#include "reminders/reminder_commands.h"

#include <algorithm>
#include <array>

#include "db/interviews.h"
#include "db/productivity/reminders.h"
#include "lib/error_conversions.h"
#include "productivity/history_texts.h"
#include "reminders/calendar_export.h"

namespace parlune::reminders {
namespace {

constexpr std::array<std::uint32_t, 5> kLeadTimes{5, 10, 15, 30, 60};

// Switching a reminder off needs only a stored plan; on, a scheduled one with a time.
Result<void, lib::AppError> reminder_save(const productivity::InterviewReminder& reminder, const db::DbRepo& db) {
  // Only the listed values pass, so 20 is refused although it lies between 15 and 30. This runs
  // before any database read.
  if (std::ranges::find(kLeadTimes, reminder.minutesBefore) == kLeadTimes.end()) {
    return unexpected(lib::refusal(productivity::kReminderLeadTimes));
  }
  auto plan = lib::map_storage_result(db::get_interview_plan(db, reminder.planId));
  if (!plan) return unexpected(std::move(plan.error()));
  if (!*plan) return unexpected(lib::refusal(productivity::kReminderPlanUnsaved));
  // A plan that has lost its time or its scheduled status can still have its reminder switched
  // off.
  if (reminder.enabled && (!(*plan)->scheduledAt || (*plan)->status != interviews::InterviewStatus::scheduled)) {
    return unexpected(lib::refusal(productivity::kReminderNeedsSchedule));
  }
  return lib::map_storage_result(db::save_reminder(db, reminder));
}

}  // namespace

void register_reminder_commands(lib::CommandRegistry& commands) {
  using lib::state;
  commands.add(
      "reminder_list", [](const db::DbRepo& db) { return lib::map_storage_result(db::list_reminders(db)); },
      state<db::DbRepo>);
  commands.add("reminder_save", reminder_save, lib::arg<productivity::InterviewReminder>("reminder"),
               state<db::DbRepo>);
  commands.add("interview_export_calendar", interview_export_calendar, lib::arg<std::string>("planId"),
               lib::calling_window, lib::app_handle, state<db::DbRepo>);
}

}  // namespace parlune::reminders
