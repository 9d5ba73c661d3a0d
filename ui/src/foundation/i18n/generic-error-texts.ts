// Texts for the errors whose sentence normally travels in the details: shown
// only when such an error arrives without details, so no raw id reaches the screen.
import type { MessageRow } from "./message-table";

export const genericErrorRows: readonly MessageRow[] = [
  ["error.internal", "Something went wrong. Try again.", "Terjadi kesalahan. Coba lagi."],
  ["error.window", "The window could not be updated. Try again.", "Jendela tidak dapat diperbarui. Coba lagi."],
  ["error.database", "The local database could not be used. Try again.", "Database lokal tidak dapat digunakan. Coba lagi."],
  ["error.profile_not_found", "The profile no longer exists. Choose another profile.", "Profil sudah tidak ada. Pilih profil lain."],
  ["error.session_not_found", "The session no longer exists.", "Sesi sudah tidak ada."],
  ["error.file_read_failed", "The file could not be read.", "Berkas tidak dapat dibaca."],
  ["error.unsupported_file_type", "Unsupported file format. Use PDF, DOCX, TXT or MD.", "Format berkas tidak didukung. Gunakan PDF, DOCX, TXT, atau MD."],
  ["error.invalid_utf8_text", "The text file is not UTF-8 encoded. Save it as UTF-8 and try again.", "Berkas teks tidak berenkode UTF-8. Simpan sebagai UTF-8 lalu coba lagi."],
  ["error.audio_device", "The audio device could not be used. Check your audio settings.", "Perangkat audio tidak dapat digunakan. Periksa pengaturan audio."],
];
