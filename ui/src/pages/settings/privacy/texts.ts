// English of the privacy section's texts.
export const privacyTexts: Record<string, string> = {
  "PRIVASI & DATA": "PRIVACY & DATA",
  "Anda yang memegang kendali.": "Your data. Your decisions.",
  "Tentukan apa yang disimpan dan pahami apa yang dikirim.": "Choose what is saved and understand what is sent.",
  "Memuat preferensi…": "Loading preferences…",
  "Pemrosesan audio": "Audio processing",
  "Layanan Parlune menerima audio untuk transkripsi. Profil, referensi terpilih dan transkrip dikirim saat meminta AI. Audio, gambar layar dan dokumen asli tidak ditulis ke disk.":
    "Parlune processes audio for transcription. Profile context, selected references and transcripts are sent when you request AI. Original audio, screenshots and documents are not saved to disk.",
  "Mesin online mengirim audio untuk transkripsi; mesin lokal memproses audio di perangkat. Konteks profil, referensi terpilih dan transkrip dikirim saat meminta jawaban AI. Audio, tangkapan layar, dan berkas CV asli tidak ditulis ke disk oleh aplikasi.":
    "The online engine sends audio for transcription; the local engine processes it on this device. Profile context, selected references and transcripts are sent when requesting AI answers. The app does not write audio, screenshots, or original CV files to disk.",
  "Referensi & riset web": "References & web research",
  "Teks referensi yang disimpan berada di perangkat. Hanya referensi sesi terpilih yang dikirim untuk AI. Riset web mengirim nama, lokasi dan website perusahaan saat diminta; tidak menyertakan profil atau CV.":
    "Saved reference text stays on this device. Only selected session references are sent for AI. Explicit web research sends the company name, location and website, without your profile or CV.",
  "Saya memahami dan mengizinkan pemrosesan ini": "I understand and consent to this processing",
  "Pastikan peserta percakapan memberi izin jika diperlukan.": "Obtain the participants’ permission where required.",
  "Simpan transkrip dan jawaban": "Save transcripts and answers",
  "Berlaku untuk sesi baru. Profil dan metadata sesi tetap disimpan.": "Applies to new sessions. Profiles and session metadata are still saved.",
  "Retensi riwayat": "History retention",
  "Riwayat lama dibersihkan saat memulai sesi.": "Old history is removed when a session starts.",
  hari: "days",
  "Simpan preferensi": "Save preferences",
  "Preferensi privasi disimpan.": "Privacy preferences saved.",
  "Hapus data di perangkat ini": "Delete data on this device",
  "Menghapus profil, referensi, naskah, rencana, perusahaan, pengingat, preset, riwayat, preferensi, dan sesi akun di perangkat. Kiriman transkrip di server dikelola terpisah melalui Hapus kiriman. Tidak dapat dibatalkan.":
    "Deletes profiles, references, scripts, plans, companies, reminders, presets, history, preferences, and this device’s account session. Shared transcripts on the server are managed separately with Delete submissions. This cannot be undone.",
  "Ketik HAPUS untuk melanjutkan": "Type DELETE to continue",
  "Hapus data perangkat": "Delete device data",
  "Data dan koneksi aplikasi dihapus.": "App data and connections deleted.",
};
