// The user-facing texts of the stored data's refusals, as the core sends them.
#pragma once

namespace parlune::db::texts {

// Stored records.
inline constexpr const char* kStoredJsonInvalid = "Data tersimpan tidak valid.";

// Sessions, their corrections and their meeting items.
inline constexpr const char* kSessionNotFound = "Sesi tidak ditemukan.";
inline constexpr const char* kOnlyTranscriptsCorrectable = "Hanya teks transkripsi sesi ini yang dapat dikoreksi.";
inline constexpr const char* kMessageNotInSession = "Pesan tidak ditemukan pada sesi ini.";
inline constexpr const char* kItemNeedsStoredTranscript = "Item rapat memerlukan sesi dengan penyimpanan teks aktif.";
inline constexpr const char* kItemReferenceNotInSession = "Rujukan transkrip bukan milik sesi ini.";
// The figure is written into the sentence, so a changed limit needs a changed text.
inline constexpr const char* kItemLimitReached = "Batas 500 item rapat tercapai.";
inline constexpr const char* kItemOfAnotherSession = "Item milik sesi lain.";
inline constexpr const char* kActionNotFound = "Tindak lanjut tidak ditemukan.";

// Presets, references, scripts, plans and practice runs of a profile.
inline constexpr const char* kPresetOfAnotherProfile = "Preset milik profil lain.";
inline constexpr const char* kPresetLimitReached = "Batas 100 preset tercapai.";
// The figure repeats `kMaxKnowledgePerProfile` of db/knowledge.h; change both together.
inline constexpr const char* kKnowledgeLimitReached = "Batas 100 referensi per profil tercapai.";
// Sent when a save meets an id that another profile already holds, which shows as an upsert that
// changed no row.
inline constexpr const char* kKnowledgeOfAnotherProfile = "Referensi milik profil lain.";
inline constexpr const char* kScriptNotInProfile = "Naskah tidak ditemukan pada profil ini";
// Sent for a script of another profile and also for a script id that does not exist, since one
// lookup by id and profile covers both.
inline constexpr const char* kScriptNotOfPlanProfile = "Naskah bukan milik profil rencana";
// Sent when a run's id is already stored and either its profile or its resolved plan differs, so a
// changed plan gives this text too.
inline constexpr const char* kRunOfAnotherProfile = "Hasil latihan tidak dapat dipindahkan ke profil lain.";

// Profile reviews.
inline constexpr const char* kInvalidProfileReview = "Invalid profile review.";
inline constexpr const char* kReviewChanged = "Review changed.";
inline constexpr const char* kEvidenceChanged = "Speech evidence changed. Generate a new review.";
inline constexpr const char* kProfileChanged = "Profile changed. Generate a new review.";

}  // namespace parlune::db::texts
