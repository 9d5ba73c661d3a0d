// English of the session option controls' texts.
export const sessionOptionTexts: Record<string, string> = {
  "Kursor privat": "Private cursor",
  "Uji coba": "Trial",
  "Kursor privat di overlay": "Private cursor inside the overlay",
  "Menggambar kursor di overlay saat Stealth aktif dan overlay interaktif. Di luar overlay dan menu Windows, kursor biasa tetap tampil. Perekam lain mungkin tetap menangkap pointer. Ctrl+Shift+F8 di overlay untuk mematikan.":
    "Draws a private cursor inside the interactive overlay while Stealth is enabled. Your normal pointer remains visible elsewhere and in Windows menus. Other recorders may still capture the pointer. Press Ctrl+Shift+F8 in the overlay to disable it.",
  "Stealth belum aktif. Kursor privat belum digunakan.": "Stealth is off. Private cursor is not in use.",
};
