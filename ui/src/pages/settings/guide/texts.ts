// English of the guide tab.
export const guideTabTexts: Record<string, string> = {
  "Cari panduan fitur": "Search guides",
  "Cari fitur…": "Search workflows…",
  "Kelompok panduan": "Guide groups",
  "Akhiri sesi untuk memulai tur persiapan.": "Stop your session before starting a setup tour.",
  "Tur sedang terbuka": "A tour is open",
  "Lanjutkan tur": "Resume tour",
  "Tur dilihat": "Viewed",
  "langkah": "steps",
  "Mulai tur": "Start tour",
  "Panduan tidak ditemukan. Coba nama fitur lain.": "No guides found. Try another workflow name.",
  "Tur tidak memulai rekaman, mengambil layar, atau meminta AI.": "Tours do not start audio capture, take screenshots or request AI.",
};
