// The user-facing texts of the live session, as the core sends them: alerts,
// failed answers and the orchestrator's refusals.
#pragma once

namespace parlune::session::texts {

inline constexpr const char* kAudioInit = "Could not start audio capture or local VAD. Check your selected device.";
inline constexpr const char* kBackpressureAlert =
    "Audio dijeda karena transkripsi tertinggal. Audio yang sudah ditangkap tetap diproses dari RAM. Tunggu antrean "
    "berkurang, lalu tekan Lanjutkan audio; audio baru selama jeda tidak direkam.";
inline constexpr const char* kAudioFaultAlert = "Audio processing stopped unexpectedly. End the session and retry.";
inline constexpr const char* kTranscriptionQueueStopped = "Antrean transkripsi berhenti.";

// The engines' labels: shown beside each transcript and answer, and carried
// with a transcript to choose its model.
inline constexpr const char* kLocalEngineLabel = "Lokal";
inline constexpr const char* kFreeQuotaApiLabel = "API kuota gratis";
inline constexpr const char* kMainApiLabel = "API utama";
inline constexpr const char* kModelSwitchReason =
    "Primary model explicitly rejected the request (unavailable or rate limited)";

inline constexpr const char* kAnswerLimitAlert =
    "Batas jawaban sesi tercapai. Transkripsi tetap berjalan; ubah batas di Pemakaian untuk melanjutkan AI.";
inline constexpr const char* kSolveLimitAlert =
    "Batas jawaban sesi tercapai. Ubah batas di Pemakaian untuk menggunakan AI kembali.";
inline constexpr const char* kBacklogTrimmedAlert =
    "Konteks rangkuman lama dipangkas karena AI nonaktif. Transkripsi berlanjut; riwayat mengikuti pengaturan "
    "penyimpanan.";
inline constexpr const char* kAnswerTooLong = "Jawaban terlalu panjang. Pilih jawaban ringkas dan coba lagi.";
inline constexpr const char* kAnswerIncomplete =
    "Jawaban AI kosong atau belum lengkap. Transkrip tetap tersedia; tekan Jawab/Ringkas untuk mencoba lagi.";

// Directions and corrections of the last utterance.
inline constexpr const char* kNoUtterance = "Belum ada ucapan sumber.";
inline constexpr const char* kSteerRefused = "Ucapan sudah berubah atau AI belum siap. Pilih ucapan terbaru dahulu.";
inline constexpr const char* kNothingToCorrect = "Belum ada ucapan sumber untuk dikoreksi.";
inline constexpr const char* kCorrectionRefused =
    "Ucapan sumber sudah berubah. Buka kembali koreksi untuk ucapan terbaru.";

}  // namespace parlune::session::texts
