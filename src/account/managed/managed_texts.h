// The user-facing texts of the managed AI service's paths, as the core sends them.
#pragma once

namespace parlune::account::managed_texts {

// Indonesian sentences that the managed code puts into its errors, grouped by where they arise:
// the checks before a request, the service's error codes, answers and transcription. They are
// plain constants with no placeholders, so a caller passes one on as it stands.
inline constexpr const char* kAccountUnreachable = "Layanan akun belum dapat dihubungi. Periksa akun dan koneksi.";
// Given by check_managed_ready when authEnabled or aiEnabled is off in /v1/config.
inline constexpr const char* kManagedUnavailable = "Layanan AI langganan belum diaktifkan oleh pengelola.";
// For visionEnabled off in /v1/config; kModelVisionUnsupported goes with the endpoint's own
// MODEL_VISION_UNSUPPORTED code.
inline constexpr const char* kVisionUnsupported =
    "Model layanan saat ini belum mendukung gambar layar. Hubungi pengelola.";
inline constexpr const char* kResearchUnsupported =
    "Riset web belum tersedia untuk model layanan ini. Impor riset dari AI lain tetap bisa digunakan.";

// The service's error codes.
inline constexpr const char* kAiDisabled = "Layanan AI langganan belum tersedia. Hubungi pengelola.";
inline constexpr const char* kAccountBlocked = "Akses akun dibatasi. Hubungi pengelola.";
inline constexpr const char* kModelVisionUnsupported =
    "Model jawaban yang dipilih pengelola belum mendukung gambar layar.";
// The fallback for a code map_managed_error does not know, or for a body without one.
inline constexpr const char* kRequestFailed = "Permintaan AI langganan belum berhasil. Periksa koneksi dan akun.";

// Answers.
inline constexpr const char* kImageTooLarge = "Gambar terlalu besar. Pilih area layar lebih kecil.";
inline constexpr const char* kContextTooLong =
    "Konteks terlalu panjang untuk layanan. Ringkas profil atau kurangi transkrip yang dikirim.";
inline constexpr const char* kTranscriptTooLong =
    "Transkrip terlalu panjang untuk satu permintaan. Pilih bagian yang lebih singkat.";
inline constexpr const char* kNoAnswerContext = "Konteks jawaban belum tersedia.";
inline constexpr const char* kNotAnEventStream = "Respons streaming tidak valid.";
inline constexpr const char* kAnswerStreamCutOff = "Streaming jawaban terputus.";
inline constexpr const char* kAnswerCutOff = "Jawaban AI terputus.";
inline constexpr const char* kStreamEndedEarly = "Streaming berhenti sebelum jawaban selesai.";
inline constexpr const char* kInvalidStream = "Streaming tidak valid.";
inline constexpr const char* kAnswerTooLong = "Jawaban terlalu panjang.";

// Transcription.
inline constexpr const char* kTranscriptionCutOff = "Transkripsi terputus.";
// The reply passed kMaxTranscriptionReplyBytes; kTranscriptionInvalid is for a 2xx reply that does
// not read as a Text record.
inline constexpr const char* kTranscriptionTooLong = "Respons transkripsi terlalu panjang.";
inline constexpr const char* kTranscriptionInvalid = "Respons transkripsi tidak valid.";

}  // namespace parlune::account::managed_texts
