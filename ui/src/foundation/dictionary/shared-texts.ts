// English forms of the Indonesian texts of the shared stores and components.
export const sharedTexts: Record<string, string> = {
  "Pola uji terlihat dalam tangkapan layar desktop ini. Desktop ini tidak dapat menyembunyikan jendela dari tangkapan layar: berbagi layar dan rekaman menampilkan overlay.":
    "The test pattern showed in a screen capture of this desktop. This desktop cannot hide windows from screen capture: screen shares and recordings show the overlay.",
  "Pola uji tidak terlihat dalam tangkapan ini, tetapi desktop ini tidak dapat menyembunyikan jendela dari tangkapan layar: berbagi layar dan rekaman dapat menampilkan overlay.":
    "The test pattern did not show in this capture, but this desktop cannot hide windows from screen capture: screen shares and recordings may show the overlay.",
  "Tidak tersedia di desktop ini: berbagi layar dan rekaman tetap menampilkan jendela ini.":
    "Not available on this desktop: screen shares and recordings show this window.",
  "Key tidak disimpan.": "The key was not saved.",
  "Referensi sesi": "Session references",
  "Pilih profil dahulu.": "Select a profile first.",
  "Maks. 3 | berlaku pada jawaban berikutnya": "Up to 3 | applies to the next response",
  "Masuk ke akun Parlune": "Sign in to Parlune",
  "Persiapan berubah. Periksa pilihan lalu mulai lagi.": "Your preparation changed. Check your selections and start again.",
  "Kontrol sesi": "Session controls",
  "Ruang kerja": "Start",
  "Belum diisi": "Not filled in",
  "Lengkapi pengetahuan": "Add context",
  "Ubah status rencana sebelum menggunakannya kembali.": "Change the plan's status before using it again.",
  "Naskah tersimpan, tetapi rencana asal sudah berubah. Pilih naskah melalui rencana interview.":
    "The script was saved, but its plan has changed. Choose the script through the interview plan.",
  "Email terverifikasi.": "E-mail verified.",
  "Anda sudah keluar.": "You are signed out.",
  "Sesi di perangkat dihapus. Pencabutan sesi di server belum terkonfirmasi.":
    "The session on this device was removed. Revoking it on the server is not confirmed yet.",
};
