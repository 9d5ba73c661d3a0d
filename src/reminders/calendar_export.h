// One scheduled interview as an iCalendar file with one display alarm, for
// calendars that remind the user while this program is closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/repo.h"
#include "interviews/interview_plan_record.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/core_texts.h"
#include "platform/dialogs.h"
#include "platform/page_call.h"

namespace parlune::reminders {

inline constexpr std::uint32_t kDefaultLeadMinutes = 15;
inline constexpr const char* kCalendarUidSuffix = "@parlune.local";

// Text escaping of iCalendar: backslash, CR removed, LF as \n, ";" and ",".
std::string escape_ics_text(std::string_view text);
// Folded at 75 bytes without splitting a character, ended with CR LF.
std::string fold_ics_line(std::string_view line);

// The whole file; `stamp_unix_ms` is the time of building (DTSTAMP). Every
// time is UTC; start and end must lie within the years 1 to 9999.
Result<std::string, lib::AppError> build_interview_ics(const interviews::InterviewPlan& plan,
                                                       std::uint32_t lead_minutes, std::int64_t stamp_unix_ms);

// The save dialog, in the interface language, and the write; a cancelled dialog
// is success. On the blocking pool.
Result<void, lib::AppError> save_calendar_file(platform::Dialogs& dialogs, const std::string& window,
                                               std::string_view text, const lib::CoreTexts& words);

// The command: the plan, its reminder's lead time (or 15 minutes), the file.
Result<void, lib::AppError> interview_export_calendar(const std::string& plan_id, const platform::CallingWindow& window,
                                                      lib::AppHandle& app, const db::DbRepo& db);

}  // namespace parlune::reminders
