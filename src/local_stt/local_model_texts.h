// The user-facing texts of the local speech model: its download, checks and engine.
#pragma once

namespace parlune::local_stt::texts {

// The texts are Indonesian. Being inline, each pointer is one object shared by the files that
// include this header.
inline constexpr const char* kCpuUnsupported =
    "Mesin lokal memerlukan CPU dengan AVX2, FMA, dan F16C. Pilih mesin online pada perangkat ini.";
inline constexpr const char* kEngineStopped = "Mesin lokal berhenti. Mulai ulang sesi.";
// Returned for a WAV that is not mono, 16 kHz and 16-bit, before the engine is entered.
inline constexpr const char* kAudioNotPcm16k = "Whisper memerlukan audio PCM mono 16 kHz.";

inline constexpr const char* kModelMissing =
    "Model lokal belum diunduh. Buka Audio \u2192 Transkripsi \u2192 Unduh model.";
inline constexpr const char* kModelIncomplete = "Model lokal tidak lengkap. Unduh ulang.";
inline constexpr const char* kChecksumMismatch = "Checksum model Whisper tidak cocok. Unduh ulang.";

inline constexpr const char* kDownloadSizeInvalid = "Ukuran unduhan model tidak valid.";
inline constexpr const char* kVerificationFailed = "Verifikasi model gagal. Unduh ulang model.";
inline constexpr const char* kDownloadCancelled = "Unduhan dibatalkan.";
inline constexpr const char* kNoModelFolder = "Lokasi model tidak tersedia.";
inline constexpr const char* kAnotherDownload = "Unduhan model lain sedang berjalan.";

// delete_local_model checks the session before the download, so this text wins when both are
// active.
inline constexpr const char* kDeleteDuringSession = "Hentikan sesi sebelum menghapus model lokal.";
inline constexpr const char* kDeleteDuringDownload = "Selesaikan atau batalkan unduhan sebelum menghapus model.";

}  // namespace parlune::local_stt::texts
