// The user-facing texts of the session and data commands, as the core sends them.
#pragma once

namespace parlune::ipc::texts {

// A session's title starts with its mode's word.
inline constexpr const char* kMeetingTitle = "Rapat";
inline constexpr const char* kTranslateTitle = "Terjemahan";
inline constexpr const char* kInterviewTitle = "Interview";

// The general profile a start without a profile creates.
inline constexpr const char* kGeneralProfileName = "Pengguna";
inline constexpr const char* kGeneralProfileTitle = "Konteks umum";

inline constexpr const char* kHistoryWorkRunning = "Tunggu atau batalkan pembaruan riwayat sebelum memulai sesi.";
inline constexpr const char* kTeleprompterNeedsNoAudio =
    "Teleprompter menggunakan teks Anda tanpa sesi audio. Gunakan tombol putar teks.";
inline constexpr const char* kConsentRequired =
    "Review and accept audio processing in Privacy before starting a session.";
inline constexpr const char* kNoTranscriptionKey = "Hubungkan key mesin transkripsi yang dipilih, atau pilih Lokal.";
inline constexpr const char* kNoAnswerKey =
    "Hubungkan key mesin jawaban yang dipilih. Catat Rapat tetap bisa dipakai untuk transkripsi tanpa rangkuman.";
inline constexpr const char* kUpdateInstalling = "Pembaruan sedang dipasang. Tunggu aplikasi dibuka kembali.";
inline constexpr const char* kAudioBacklog = "Tunggu antrean audio berkurang sebelum melanjutkan tangkapan.";
inline constexpr const char* kDirectionTooLong = "Isi arahan singkat maksimal 1.200 byte.";
inline constexpr const char* kDirectionOnlyInConversation = "Arahan tersedia pada mode bantuan percakapan.";
inline constexpr const char* kSummaryNeedsApi =
    "Transkripsi lokal tetap berjalan. Hubungkan API untuk membuat rangkuman AI.";

inline constexpr const char* kWipeDuringSession = "End the active session before deleting data.";

// A partial data wipe names what each part came to.
inline constexpr const char* kWipeDeleted = "dihapus";
inline constexpr const char* kWipeNotDeleted = "belum dihapus";
// One sentence with a slot per part, so the pages can read it whole.
inline constexpr const char* kWipeIncomplete =
    "Penghapusan belum lengkap. Data lokal: {}; key API utama: {}; key API kuota gratis: {}. "
    "Coba hapus data lagi untuk menyelesaikan bagian yang tersisa.";

}  // namespace parlune::ipc::texts
