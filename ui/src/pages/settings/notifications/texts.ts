// English of the notifications' texts.
export const notificationTexts: Record<string, string> = {
  "Ada kabar dari CS": "Support updated your ticket",
  "Pengingat jadwal": "Schedule reminder",
  "Pembaruan tersedia": "An update is available",
  "Sesi terputus tersimpan": "An interrupted session was saved",
  Notifikasi: "Notifications",
  "belum dibaca": "unread",
  "Tandai semua dibaca": "Mark all as read",
  "Tutup notifikasi": "Close notifications",
  "Belum ada notifikasi": "No notifications yet",
  "Kabar tiket dan jadwal akan muncul di sini.": "Ticket and schedule news will appear here.",
  "Belum dibaca": "Unread",
  "Sesi terputus": "Interrupted session",
  "Tinjau teks yang sudah tersimpan. Audio dan jawaban yang belum selesai tidak bisa dipulihkan.":
    "Review the saved text. Unfinished audio and responses cannot be recovered.",
  "Tinjau sesi": "Review session",
  "Siapkan sesi baru": "Prepare new session",
  "Tutup pemberitahuan sesi": "Dismiss session notice",
};
