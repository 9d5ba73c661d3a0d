// English of the AI connections section's texts.
export const providerTexts: Record<string, string> = {
  "Mesin jawaban": "Response engine",
  "Mesin jawaban AI": "AI response engine",
  Terhubung: "Configured",
  "Belum terhubung": "Not connected",
  "Hubungkan key": "Connect key",
  "Ganti key": "Replace key",
  "Dapatkan key": "Get a key",
  "Uji koneksi": "Test connection",
  "Koneksi terverifikasi.": "Connection verified.",
  "Key dihapus.": "Key deleted.",
  "Hapus key API utama": "Delete Primary API key",
  "Hapus key API kuota gratis": "Delete Free quota API key",
  "api.openai.com: model transkripsi, jawaban, dan Screen Solve.": "api.openai.com: the transcription, answer and Screen Solve models.",
  "api.groq.com: transkripsi dan jawaban teks. Akun gratis memiliki kuota terbatas; akun berbayar mengikuti tarif layanan. Screen Solve memakai API utama.":
    "api.groq.com: transcription and text answers. Free accounts have a limited quota; paid accounts follow the provider's rates. Screen Solve uses the primary API.",
};
