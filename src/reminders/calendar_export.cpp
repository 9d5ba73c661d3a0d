/*
 * Turns a stored interview plan into iCalendar text and saves it where the user chooses. The
 * command loads the plan and the reminder's lead time, builds the whole text in memory, then runs
 * the dialog and the write as one job on the blocking pool. Building checks the plan first, then
 * assembles logical lines, and folds them last, because escaping can lengthen a line. Each refusal
 * comes back as an AppError, and the dialog opens only once the text is complete.
 */
#include "reminders/calendar_export.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include <spdlog/spdlog.h>

#include "base/clock.h"
#include "db/interviews.h"
#include "db/productivity/reminders.h"
#include "lib/app_handle.h"
#include "lib/error_conversions.h"
#include "productivity/export_file.h"
#include "productivity/history_texts.h"
#include "rt/task_pool.h"

namespace parlune::reminders {
namespace {

namespace texts = productivity;

constexpr std::size_t kMaxLineBytes = 75;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z in Unix seconds.
constexpr std::int64_t kFirstSecond = -62'135'596'800;
constexpr std::int64_t kLastSecond = 253'402'300'799;

// Rounds towards minus infinity, where plain division rounds towards zero: -1500 ms divides to -1
// with remainder -500, which gives -2, while 1500 ms gives 1.
std::int64_t floor_seconds(std::int64_t unix_ms) { return unix_ms / 1000 - (unix_ms % 1000 < 0 ? 1 : 0); }

// "%Y%m%dT%H%M%SZ" in UTC; nothing outside the years 1 to 9999.
std::optional<std::string> ics_time(std::int64_t unix_seconds) {
  // Within these bounds the year always fits the four digits it is padded to below.
  if (unix_seconds < kFirstSecond || unix_seconds > kLastSecond) return std::nullopt;
  using namespace std::chrono;
  const sys_seconds instant{seconds{unix_seconds}};
  // Flooring to the day keeps the time of day non-negative before 1970: second -1 becomes
  // 1969-12-31 at 23:59:59.
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return std::string(text);
}

// Reads the length of a UTF-8 character from its lead byte, so 0xE2 gives 3. A stray continuation
// byte such as 0x80 counts as 1, which keeps the folding loop advancing on malformed text.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string escape_ics_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': break;
      case '\n': out += "\\n"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      // A TEXT value holds no other control character but the tab (RFC 5545).
      default:
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
        // compare below 0x20 and be dropped.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) break;
        out += c;
    }
  }
  return out;
}

std::string fold_ics_line(std::string_view line) {
  std::string out;
  std::size_t physical = 0;
  for (std::size_t at = 0; at < line.size();) {
    // The minimum keeps a character cut off at the end of the text from counting bytes that are
    // not there.
    const auto length = std::min(sequence_length(static_cast<unsigned char>(line[at])), line.size() - at);
    // With 74 bytes already on the line, a 3-byte character would make 77, so it moves whole to
    // the next line.
    if (physical + length > kMaxLineBytes) {
      out += "\r\n ";
      // The leading space counts towards the limit, which leaves 74 bytes of text on a
      // continuation line.
      physical = 1;
    }
    out.append(line.substr(at, length));
    physical += length;
    at += length;
  }
  out += "\r\n";
  return out;
}

Result<std::string, lib::AppError> build_interview_ics(const interviews::InterviewPlan& plan,
                                                       std::uint32_t lead_minutes, std::int64_t stamp_unix_ms) {
  if (!plan.scheduledAt) return unexpected(lib::refusal(texts::kCalendarNoTime));
  if (plan.status != interviews::InterviewStatus::scheduled) {
    return unexpected(lib::refusal(texts::kCalendarNotScheduled));
  }
  const std::int64_t start_seconds = floor_seconds(*plan.scheduledAt);
  const auto start = ics_time(start_seconds);
  // The start is bounded here, so adding at most 2^32 minutes cannot overflow.
  const auto end = start ? ics_time(start_seconds + std::int64_t{plan.durationMinutes} * 60) : std::nullopt;
  // A valid start near the end of the year 9999 can still have an end beyond it, so both are
  // tested.
  if (!start || !end) return unexpected(lib::refusal(texts::kCalendarTimeInvalid));
  // A build time out of range does not fail the export; the stamp falls back to the epoch.
  const auto stamp = ics_time(floor_seconds(stamp_unix_ms)).value_or("19700101T000000Z");

  // The line feeds stay raw here because the joined text is escaped as a whole below. Escaping the
  // parts here too would double their backslashes.
  const std::string description = "Posisi: " + plan.position + "\nTahap: " + plan.stage + "\n" + plan.meetingUrl;
  std::vector<std::string> lines = {
      "BEGIN:VCALENDAR",
      "VERSION:2.0",
      "PRODID:-//Parlune//Interview//ID",
      "CALSCALE:GREGORIAN",
      "METHOD:PUBLISH",
      "BEGIN:VEVENT",
      // Plan ids are UUIDs, which escaping leaves as they are.
      "UID:" + escape_ics_text(plan.id) + kCalendarUidSuffix,
      "DTSTAMP:" + stamp,
      "DTSTART:" + *start,
      "DTEND:" + *end,
      "SUMMARY:" + escape_ics_text(plan.title),
      "DESCRIPTION:" + escape_ics_text(description),
      "LOCATION:" + escape_ics_text(plan.location),
  };
  if (!plan.meetingUrl.empty()) lines.push_back("URL:" + escape_ics_text(plan.meetingUrl));
  // The alarm is nested in the event, so it must close before END:VEVENT. A lead of 15 gives
  // TRIGGER:-PT15M, 15 minutes before the start.
  lines.insert(lines.end(), {"BEGIN:VALARM", "TRIGGER:-PT" + std::to_string(lead_minutes) + "M", "ACTION:DISPLAY",
                             std::string("DESCRIPTION:") + texts::kCalendarAlarmDescription, "END:VALARM", "END:VEVENT",
                             "END:VCALENDAR"});
  std::string file;
  for (const auto& line : lines) file += fold_ics_line(line);
  return file;
}

Result<void, lib::AppError> save_calendar_file(platform::Dialogs& dialogs, const std::string& window,
                                               std::string_view text, const lib::CoreTexts& words) {
  const platform::SaveFileRequest request{window,
                                          {{words.calendar_filter_name, {texts::kCalendarExtension}}},
                                          texts::kCalendarFileName,
                                          {words.calendar_dialog_title, words.dialog_save, words.dialog_cancel}};
  switch (productivity::export_through_dialog(dialogs, request, text)) {
    case productivity::ExportOutcome::Saved:
    case productivity::ExportOutcome::Cancelled: return {};
    case productivity::ExportOutcome::NotAPath: return unexpected(lib::refusal(texts::kCalendarLocationInvalid));
    case productivity::ExportOutcome::WriteFailed: return unexpected(lib::refusal(texts::kCalendarWriteFailed));
  }
  return {};
}

Result<void, lib::AppError> interview_export_calendar(const std::string& plan_id, const platform::CallingWindow& window,
                                                      lib::AppHandle& app, const db::DbRepo& db) {
  auto plan = lib::map_storage_result(db::get_interview_plan(db, plan_id));
  if (!plan) return unexpected(std::move(plan.error()));
  // A failed read was returned above; an empty value here means that no plan has this id.
  if (!*plan) return unexpected(lib::refusal(texts::kCalendarPlanUnknown));
  auto reminders = lib::map_storage_result(db::list_reminders(db));
  if (!reminders) return unexpected(std::move(reminders.error()));
  std::uint32_t lead = kDefaultLeadMinutes;
  // The first reminder with this plan's id decides, whether or not it is enabled; without one the
  // default stays.
  for (const auto& reminder : *reminders) {
    if (reminder.planId == (*plan)->id) {
      lead = reminder.minutesBefore;
      break;
    }
  }
  auto text = build_interview_ics(**plan, lead, base::now_unix_millis());
  if (!text) return unexpected(std::move(text.error()));
  auto& dialogs = app.desktop().dialogs;
  const auto& words = lib::core_texts(app);
  // The job borrows the text, the words and the window by reference, so they must stay alive until
  // it has finished.
  auto saved = rt::try_run_blocking([&] { return save_calendar_file(dialogs, window.label, *text, words); });
  // The outer result says whether the job ran, the inner one how the save went. A refusal from the
  // save passes through unchanged.
  if (saved) return std::move(*saved);
  spdlog::error("calendar export job failed: {}", saved.error().message);
  return unexpected(lib::refusal(texts::kCalendarExportFailed));
}

}  // namespace parlune::reminders
