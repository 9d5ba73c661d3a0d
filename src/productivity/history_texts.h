// The texts and event names of the history, meeting-item, reminder and
// calendar features, as the pages receive them.
#pragma once

namespace parlune::productivity {

// Emitted with a null payload by both the history and the meeting-item commands, so a listener
// learns that something changed but not what, and has to reload.
inline constexpr const char* kHistoryChangedEvent = "history-changed";
inline constexpr const char* kInterviewReminderEvent = "interview-reminder";

// History reads and edits.
inline constexpr const char* kSearchTooLong = "Pencarian terlalu panjang.";
// The number repeats kMaxTitleBytes in history_commands.cpp; change the two together, or the text
// will state a limit that is not enforced.
inline constexpr const char* kTitleLimit = "Isi judul maksimal 240 byte.";
// Paired in the same way with kMaxCorrectionBytes. The dot is the Indonesian thousands separator,
// so this reads sixteen thousand.
inline constexpr const char* kCorrectionLimit = "Isi koreksi maksimal 16.000 byte.";
// Covers a session that is still finalizing as well as the active one, since transcript_correct
// refuses both.
inline constexpr const char* kCorrectLiveSession = "Koreksi sesi aktif lewat overlay, atau akhiri sesi dahulu.";

// Exports.
inline constexpr const char* kMarkdownFilterName = "Markdown";
// Written without a leading dot, as the filter list of the save dialog receives it.
inline constexpr const char* kMarkdownExtension = "md";
// Only the proposed name, the same for every session; it is also what a failed export writes to
// the log.
inline constexpr const char* kMarkdownFileName = "quarel-session.md";

// The exported Markdown's words; its syntax stays with the writer.
inline constexpr const char* kMarkdownStarted = "Started: ";
// The trailing space belongs to the label, so a value can follow directly; the other labels ending
// in a space work alike.
inline constexpr const char* kMarkdownEnded = "Ended: ";
// The adjacent literals join into one string, so the space before the closing quote of the first
// is needed to keep the words "a verified" apart.
inline constexpr const char* kMarkdownInterrupted =
    "Status: interrupted session; only previously saved text was recovered. Ended is the last saved activity, not a "
    "verified stop time.";
inline constexpr const char* kMarkdownTurn = "Turn ";
inline constexpr const char* kMarkdownTotalTime = "Total";
// Opens a parenthesis that the text following the revision number has to close.
inline constexpr const char* kMarkdownOriginalText = "Teks asli (revisi ";
inline constexpr const char* kMarkdownPassage = "potongan ";
inline constexpr const char* kMarkdownMeetingResults = "Hasil rapat";
inline constexpr const char* kMarkdownDecision = "Keputusan";
inline constexpr const char* kMarkdownAction = "Tugas";
inline constexpr const char* kMarkdownOpenQuestion = "Pertanyaan terbuka";
inline constexpr const char* kMarkdownReviewed = "ditinjau";
// The counterpart of the word above: an item built from an AI suggestion starts with reviewed
// false, and saving it through the command sets it to true.
inline constexpr const char* kMarkdownSuggested = "saran AI, belum ditinjau";
inline constexpr const char* kMarkdownOwner = "Penanggung jawab: ";
inline constexpr const char* kMarkdownDue = "Tenggat: ";

// Meeting items.
inline constexpr const char* kItemInvalid =
    "Isi item ringkas dengan judul, penanggung jawab dan tenggat bila diketahui.";

// Reminders.
inline constexpr const char* kReminderLeadTimes = "Pilih pengingat 5, 10, 15, 30 atau 60 menit.";
inline constexpr const char* kReminderPlanUnsaved = "Simpan rencana terlebih dahulu.";
// Names two conditions at once, the scheduled status and an interview time, because a reminder is
// counted back from the start.
inline constexpr const char* kReminderNeedsSchedule =
    "Simpan rencana dengan status Terjadwal dan waktu interview dahulu.";

// Calendar export.
inline constexpr const char* kCalendarExtension = "ics";
// Unlike the extension above, this is a complete file name including the dot.
inline constexpr const char* kCalendarFileName = "interview.ics";
inline constexpr const char* kCalendarPlanUnknown = "Rencana tidak ditemukan.";
inline constexpr const char* kCalendarNoTime = "Isi jadwal interview dahulu.";
inline constexpr const char* kCalendarNotScheduled = "Ekspor kalender memerlukan status Terjadwal.";
inline constexpr const char* kCalendarTimeInvalid = "Waktu interview tidak valid.";
inline constexpr const char* kCalendarLocationInvalid = "Lokasi kalender tidak valid.";
inline constexpr const char* kCalendarWriteFailed = "Kalender tidak dapat disimpan.";
inline constexpr const char* kCalendarExportFailed = "Ekspor kalender gagal.";
inline constexpr const char* kCalendarAlarmDescription = "Pengingat interview";

}  // namespace parlune::productivity
