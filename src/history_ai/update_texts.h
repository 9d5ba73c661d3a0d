// The texts of the AI update of a stored session, as the pages receive them.
#pragma once

namespace parlune::history_ai::texts {

// Not a refusal: it is stored as the provider of the new message, so a changed text leaves
// messages already stored with the old one.
inline constexpr const char* kProvider = "Pembaruan eksplisit";

inline constexpr const char* kLiveSession = "Akhiri sesi aktif sebelum memperbarui jawaban tersimpan.";
inline constexpr const char* kAnotherUpdate = "Pembaruan jawaban lain masih berjalan.";
// Given when the watchdog fired for a reason other than the time limit.
inline constexpr const char* kCancelledUsage =
    "Pembaruan dibatalkan; usage permintaan yang terkirim mungkin tetap dihitung.";
inline constexpr const char* kTimedOut = "Pembaruan melewati batas waktu. Jawaban lama tetap tersedia.";
inline constexpr const char* kSessionNotFound = "Sesi tidak ditemukan.";
inline constexpr const char* kSessionNotEnded = "Sesi harus sudah berakhir dan mempunyai transkrip tersimpan.";
inline constexpr const char* kChoosePurpose = "Pilih jenis jawaban untuk sesi ini.";
inline constexpr const char* kProfileNotFound = "Profil sesi tidak ditemukan.";
// The number repeats kMaxTranscriptBytes (96'000) by hand, so the two have to change together.
// Blank text gets this refusal too.
inline constexpr const char* kTranscriptLimit =
    "Transkrip kosong atau melebihi 96.000 byte. Pembaruan tidak dikirim agar konteks tidak terpotong diam-diam.";
inline constexpr const char* kAnswerTooLong = "Jawaban melebihi batas ukuran.";
inline constexpr const char* kAnswerIncomplete = "Jawaban belum lengkap. Jawaban lama tetap tersimpan.";
// Comes from the update itself; history_regenerate replaces it when the watchdog reports a reason.
inline constexpr const char* kCancelled = "Pembaruan dibatalkan.";
inline constexpr const char* kTranscriptChanged =
    "Transkrip berubah saat AI bekerja. Hasil tidak disimpan; jalankan pembaruan lagi.";

}  // namespace parlune::history_ai::texts
