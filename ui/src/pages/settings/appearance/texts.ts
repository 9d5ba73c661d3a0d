// English of the overlay appearance section's texts.
export const appearanceTexts: Record<string, string> = {
  "Overlay & perlindungan": "Overlay & protection",
  "Atur tampilan dan jendela yang ingin disembunyikan.": "Adjust appearance and choose which windows to hide.",
  "Sembunyikan overlay dari tangkapan layar.": "Hide the overlay from screen capture.",
  "Stealth aplikasi utama": "Main window stealth",
  "Sembunyikan aplikasi utama dari tangkapan layar.": "Hide the main window from screen capture.",
  Aktif: "On",
  Nonaktif: "Off",
  "Ukuran & tampilan": "Size & appearance",
  Lebar: "Width",
  Tinggi: "Height",
  "Kepekatan latar": "Background opacity",
  "Ukuran teks jawaban": "Answer text size",
  "Reset posisi & ukuran": "Reset size & position",
  "Cara memindah dan mengubah ukuran": "How to move and resize",
  "Seret bilah atas untuk memindahkan overlay. Seret sudut kanan bawah untuk mengubah ukurannya.":
    "Drag the top bar to move the overlay. Drag the lower-right corner to resize it.",
};
