// The reminder of each interview plan (table `interview_reminders`) and the
// scheduler's query for the reminders that are due, each once per start time.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "productivity/interview_reminder_record.h"

namespace parlune::db {

inline constexpr std::int64_t kReminderGraceMs = 300'000;  // a reminder stays due 5 minutes after the start

// A change of either setting lets the reminder be given again for the same start.
Result<void, DbError> save_reminder(const DbRepo& db, productivity::InterviewReminder reminder);
Result<std::vector<productivity::InterviewReminder>, DbError> list_reminders(const DbRepo& db);

// The enabled reminders of scheduled plans whose window holds `now` (from the
// lead time before the start to 5 minutes after it, both included) and that
// were not yet given for this start; each is marked given in the same
// transaction. A plan whose stored payload does not read is skipped with a
// warning, so it cannot hold back the others.
Result<std::vector<productivity::ScheduledReminder>, DbError> take_due_reminders(const DbRepo& db, std::int64_t now);

}  // namespace parlune::db
