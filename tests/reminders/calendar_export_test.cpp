/*
 * Checks the iCalendar text built from an interview plan, from escaping single values up to a
 * finished file. Tests of whole files start from one shared valid plan, change fields on it and
 * compare either the exact bytes, the error or what an outside parser reads. Escaping and folding
 * are also tested alone, because a long or multi-line value passes through both on its way into
 * the file. The read-back test needs Python with the icalendar package on the machine.
 */
#include "reminders/calendar_export.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::reminders {
namespace {

using interviews::InterviewPlan;
using interviews::InterviewStatus;

constexpr std::int64_t kNewYear2026 = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr std::int64_t kStamp = 1767000000000;        // 2025-12-29T09:20:00Z

// The baseline is 09:00:00.5 UTC. The extra 500 ms must vanish in the output, which has whole
// seconds: DTSTART is 090000Z and, 60 minutes later, DTEND is 100000Z.
InterviewPlan plan() {
  InterviewPlan p;
  p.id = "0b5b2c4e-9a1d-4c3e-8f00-1234567890ab";
  p.title = "Interview Acme";
  p.position = "Backend";
  p.stage = "HR";
  p.location = "Jakarta";
  p.meetingUrl = "https://meet.example/abc";
  p.scheduledAt = kNewYear2026 + 9 * 3600'000 + 500;
  p.durationMinutes = 60;
  p.status = InterviewStatus::scheduled;
  return p;
}

TEST(CalendarExport, TheWholeFile) {
  EXPECT_EQ(build_interview_ics(plan(), 15, kStamp).value(),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Parlune//Interview//ID\r\nCALSCALE:GREGORIAN\r\n"
            "METHOD:PUBLISH\r\nBEGIN:VEVENT\r\nUID:0b5b2c4e-9a1d-4c3e-8f00-1234567890ab@parlune.local\r\n"
            "DTSTAMP:20251229T092000Z\r\nDTSTART:20260101T090000Z\r\nDTEND:20260101T100000Z\r\n"
            "SUMMARY:Interview Acme\r\nDESCRIPTION:Posisi: Backend\\nTahap: HR\\nhttps://meet.example/abc\r\n"
            "LOCATION:Jakarta\r\nURL:https://meet.example/abc\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\n"
            "ACTION:DISPLAY\r\nDESCRIPTION:Pengingat interview\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(CalendarExport, EscapingAndFolding) {
  EXPECT_EQ(escape_ics_text("Final, HR;\\"), "Final\\, HR\\;\\\\");
  // A CR LF pair becomes one escaped newline, not two, and double quotes pass through unescaped.
  EXPECT_EQ(escape_ics_text("Gedung A\r\nLantai 3: \"B\""), "Gedung A\\nLantai 3: \"B\"");
  // Other control characters go; the tab stays.
  EXPECT_EQ(escape_ics_text(std::string("A\x01\x1b[2J\tB\x7f") + '\0' + "C"), "A[2J\tBC");
  // Exactly 75 bytes stay on one line; the 76th starts a continuation, whose leading space marks
  // it as folded.
  const std::string x75(75, 'x');
  EXPECT_EQ(fold_ics_line(x75), x75 + "\r\n");
  EXPECT_EQ(fold_ics_line(x75 + "y"), x75 + "\r\n y\r\n");
  // A two-byte letter that would cross byte 75 moves whole to the next line.
  const std::string x74(74, 'x');
  // 74 + 2 = 76 bytes, so a cut at byte 75 would split the letter and leave invalid UTF-8 on both
  // lines. The first line ends at 74 instead.
  EXPECT_EQ(fold_ics_line(x74 + "\xC3\xA9"), x74 + "\r\n \xC3\xA9\r\n");
  // Continuation lines hold one space and at most 74 bytes.
  EXPECT_EQ(fold_ics_line(std::string(75 + 74 + 1, 'z')),
            std::string(75, 'z') + "\r\n " + std::string(74, 'z') + "\r\n z\r\n");
}

TEST(CalendarExport, PlansThatCannotBeExported) {
  const std::string invalid_time = "Waktu interview tidak valid.";
  const struct {
    const char* name;
    void (*change)(InterviewPlan&);
    std::string details;
  } cases[] = {
      {"no time", [](InterviewPlan& p) { p.scheduledAt.reset(); }, "Isi jadwal interview dahulu."},
      {"draft", [](InterviewPlan& p) { p.status = InterviewStatus::draft; },
       "Ekspor kalender memerlukan status Terjadwal."},
      {"before year 1", [](InterviewPlan& p) { p.scheduledAt = -62135596800001; }, invalid_time},
      {"end past 9999",
       [](InterviewPlan& p) {
         // The start, 9999-12-31T23:58:59Z, is itself in range. Two minutes more give second 59 of
         // year 10000, so it is the end that must be refused.
         p.scheduledAt = 253402300799000 - 60'000;
         p.durationMinutes = 2;
       },
       invalid_time},
      {"start at the far end", [](InterviewPlan& p) { p.scheduledAt = INT64_MAX; }, invalid_time},
      {"start at the near end", [](InterviewPlan& p) { p.scheduledAt = INT64_MIN; }, invalid_time},
  };
  for (const auto& c : cases) {
    // A fresh plan for each case keeps one case's change from causing the next one's error.
    auto p = plan();
    c.change(p);
    const auto built = build_interview_ics(p, 15, kStamp);
    ASSERT_FALSE(built) << c.name;
    EXPECT_EQ(built.error(), lib::detailed_error(lib::ErrorKind::Validation, "error.internal", c.details)) << c.name;
  }
  auto first = plan();
  // One millisecond later than the refused "before year 1" case, this is the first instant
  // accepted, and its year is still padded to four digits.
  first.scheduledAt = -62135596800000;
  first.durationMinutes = 5;
  EXPECT_NE(build_interview_ics(first, 15, kStamp).value().find("DTSTART:00010101T000000Z\r\n"), std::string::npos);
  auto before_1970 = plan();
  // Rounding -1 ms toward zero would give 1970-01-01T00:00:00Z, one second too late.
  before_1970.scheduledAt = -1;  // floored to the second before
  EXPECT_NE(build_interview_ics(before_1970, 15, kStamp).value().find("DTSTART:19691231T235959Z\r\n"),
            std::string::npos);
}

// A calendar library reads back what the plan says, and every physical line
// stays within 75 bytes and ends with CR LF.
TEST(CalendarExport, ACalendarLibraryReadsThePlanBack) {
  // The long values force folds. "SUMMARY:" takes 8 bytes, so the second title breaks after 67 of
  // its 70 letters; the 141-byte address folds in the URL line and again in the description.
  const struct {
    std::string title;
    std::string location;
    std::string url;
    std::uint32_t minutes;
  } cases[] = {
      {"Final, HR;\\", "Gedung A\r\nLantai 3", "", 15},
      {std::string(70, 'a') + "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC wawancara \xF0\x9F\x98\x80", "",
       "https://x/y?a=1,2;b", 480},
      {"Tahap \"akhir\": teknis", "Jl. Sudirman, Kav. 1", "https://meet.example/" + std::string(120, 'q'), 5},
  };
  test::TempFolder folder;
  for (const auto& c : cases) {
    auto p = plan();
    p.title = c.title;
    p.location = c.location;
    p.meetingUrl = c.url;
    p.durationMinutes = c.minutes;
    const auto text = build_interview_ics(p, 30, kStamp).value();
    // The length excludes the CR LF itself. The loop ends when start reaches the size exactly, so
    // stray bytes after the last CR LF fail the assertion.
    for (std::size_t start = 0; start < text.size();) {
      const auto end = text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end - start, 75u);
      start = end + 2;
    }
    const auto file = folder.path() / "interview.ics";
    // Binary mode keeps the CR LF bytes as built. The temporary stream closes at the end of this
    // statement, so the file is complete before Python opens it.
    std::ofstream(file, std::ios::binary) << text;
    const auto decoded = test::program_output(
        {"/usr/bin/python3", "-c",
         "import sys, json, icalendar\n"
         "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
         "ev = cal.walk('VEVENT')[0]\n"
         "al = ev.walk('VALARM')[0]\n"
         "print(json.dumps({'summary': str(ev['SUMMARY']), 'location': str(ev['LOCATION']),\n"
         "  'description': str(ev['DESCRIPTION']), 'url': str(ev.get('URL', '')),\n"
         "  'uid': str(ev['UID']), 'start': ev['DTSTART'].dt.isoformat(), 'end': ev['DTEND'].dt.isoformat(),\n"
         "  'trigger': al['TRIGGER'].dt.total_seconds()}))",
         file.string()});
    ASSERT_TRUE(decoded) << c.title;
    const auto fields = nlohmann::json::parse(*decoded);
    // The parser returns a bare LF where the plan had CR LF, since escaping merged the pair, so
    // the expected text drops its CR.
    std::string location = c.location;
    if (auto cr = location.find('\r'); cr != std::string::npos) location.erase(cr, 1);
    EXPECT_EQ(fields["summary"], c.title);
    EXPECT_EQ(fields["location"], location);
    // With an empty address the description still ends in the newline after the stage.
    EXPECT_EQ(fields["description"], "Posisi: Backend\nTahap: HR\n" + c.url);
    EXPECT_EQ(fields["url"], c.url);
    EXPECT_EQ(fields["uid"], p.id + "@parlune.local");
    EXPECT_EQ(fields["start"], "2026-01-01T09:00:00+00:00");
    // 30 minutes before the start is -30 * 60 = -1800 seconds.
    EXPECT_EQ(fields["trigger"], -1800.0);
  }
}

}  // namespace
}  // namespace parlune::reminders
