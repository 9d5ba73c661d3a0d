// English of the plan reminder block's texts.
export const reminderTexts: Record<string, string> = {
  "Pengingat": "Reminder",
  "Waktu pengingat interview": "Session reminder time",
  "menit sebelumnya": "minutes before",
  "Simpan pengingat": "Save reminder",
  "Pengingat tersimpan": "Reminder saved",
  "Saat Parlune terbuka": "While Parlune is open",
  "Ekspor kalender": "Export calendar",
  "Simpan file .ics lalu impor ke aplikasi kalender; pengingat kalender dapat berjalan saat Parlune ditutup":
    "Export an .ics file to your calendar for reminders when Parlune is closed",
  "Simpan jadwal dengan status Terjadwal dahulu.": "Save a date and time with Scheduled status first.",
};
