// The update texts: Indonesian source -> English. Texts built with the version
// are templates with {version}.
export const updateTexts: Record<string, string> = {
  "Pembaruan": "Updates",
  "Versi baru tersedia": "New version available",
  "Parlune {version} tersedia": "Parlune {version} available",
  "Pembaruan aplikasi": "App updates",
  "Pembaruan tersedia": "An update is available",
  "Memeriksa versi terbaru…": "Checking for updates…",
  "Aplikasi sudah versi terbaru.": "Your app is up to date.",
  "Menunggu sesi selesai": "Waiting for the session to finish",
  "Mengunduh pembaruan": "Downloading update",
  "Memasang pembaruan…": "Installing update…",
  "Tutup pembaruan": "Close updates",
  "Versi saat ini": "Current version",
  "Kemajuan pembaruan": "Update progress",
  "Semua pembaruan sudah terpasang.": "You are up to date.",
  "Pembaruan tersedia melalui aplikasi desktop.": "Updates are available in the desktop app.",
  "Simpan perubahan Anda. Aplikasi akan dibuka kembali setelah pembaruan.": "Save your changes. The app will reopen after updating.",
  "Periksa lagi": "Check again",
  "Batalkan": "Cancel",
  "Perbarui sekarang": "Update now",
  "Perbarui setelah sesi": "Update after the session",
};
