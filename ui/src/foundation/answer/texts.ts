// English of the answer renderer's texts.
export const answerTexts: Record<string, string> = {
  "Salin kode": "Copy code",
  Tersalin: "Copied",
  "Fakta ini belum ada di profil. Lengkapi sebelum digunakan sebagai pengalaman pribadi.":
    "This fact is missing from your profile. Complete it before presenting it as personal experience.",
  "Potongan rujukan tidak tersedia pada jawaban ini": "Source passage is unavailable for this response",
  "Rujukan ini tidak tersedia di tampilan ini; periksa transkrip lengkap di Riwayat.": "This reference is unavailable here. Check the full transcript in History.",
};
