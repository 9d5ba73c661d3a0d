// English of the tutorials tab's texts.
export const tutorialTexts: Record<string, string> = {
  "Kategori video": "Video categories",
  "Muat ulang": "Refresh",
  "Memuat video…": "Loading videos…",
  "Video belum bisa dimuat": "Could not load videos",
  "Coba lagi": "Try again",
  "Video tutorial belum tersedia": "No tutorial videos yet",
  "Ikuti langkah persiapan langsung di aplikasi lewat tur fitur.": "Follow the setup steps in the app with a feature tour.",
  "Buka tur fitur": "Open feature tours",
  "Tonton di browser": "Watch in browser",
  Semua: "All",
  "Catat rapat": "Meeting notes",
};
