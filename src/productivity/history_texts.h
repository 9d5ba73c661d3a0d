// The texts and event names of the history, meeting-item, reminder and
// calendar features, as the pages receive them.
#pragma once

namespace parlune::productivity {

inline constexpr const char* kHistoryChangedEvent = "history-changed";
inline constexpr const char* kInterviewReminderEvent = "interview-reminder";

// History reads and edits.
inline constexpr const char* kSearchTooLong = "Pencarian terlalu panjang.";
inline constexpr const char* kTitleLimit = "Isi judul maksimal 240 byte.";
inline constexpr const char* kCorrectionLimit = "Isi koreksi maksimal 16.000 byte.";
inline constexpr const char* kCorrectLiveSession = "Koreksi sesi aktif lewat overlay, atau akhiri sesi dahulu.";

// Exports.
inline constexpr const char* kMarkdownFilterName = "Markdown";
inline constexpr const char* kMarkdownExtension = "md";
inline constexpr const char* kMarkdownFileName = "quarel-session.md";

// Meeting items.
inline constexpr const char* kItemInvalid = "Isi item ringkas dengan judul, penanggung jawab dan tenggat bila diketahui.";

// Reminders.
inline constexpr const char* kReminderLeadTimes = "Pilih pengingat 5, 10, 15, 30 atau 60 menit.";
inline constexpr const char* kReminderPlanUnsaved = "Simpan rencana terlebih dahulu.";
inline constexpr const char* kReminderNeedsSchedule = "Simpan rencana dengan status Terjadwal dan waktu interview dahulu.";
inline constexpr const char* kReminderTitle = "Parlune · Pengingat interview";
inline constexpr const char* kReminderBodySuffix = " · periksa kesiapan interview";

// Calendar export.
inline constexpr const char* kCalendarFilterName = "Kalender";
inline constexpr const char* kCalendarExtension = "ics";
inline constexpr const char* kCalendarFileName = "interview.ics";
inline constexpr const char* kCalendarPlanUnknown = "Rencana tidak ditemukan.";
inline constexpr const char* kCalendarNoTime = "Isi jadwal interview dahulu.";
inline constexpr const char* kCalendarNotScheduled = "Ekspor kalender memerlukan status Terjadwal.";
inline constexpr const char* kCalendarTimeInvalid = "Waktu interview tidak valid.";
inline constexpr const char* kCalendarLocationInvalid = "Lokasi kalender tidak valid.";
inline constexpr const char* kCalendarWriteFailed = "Kalender tidak dapat disimpan.";
inline constexpr const char* kCalendarExportFailed = "Ekspor kalender gagal.";

}  // namespace parlune::productivity
