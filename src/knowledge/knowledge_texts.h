// The user-facing texts of the knowledge documents and their retrieval.
#pragma once

namespace parlune::knowledge::texts {

inline constexpr const char* kSaveDuringSession = "Akhiri sesi sebelum mengubah referensi.";
inline constexpr const char* kDeleteDuringSession = "Akhiri sesi sebelum menghapus referensi.";
// The 24.000 is kMaxContentBytes written out by hand, so the two must change together. The text
// also answers a bad id or an overlong title.
inline constexpr const char* kInvalidDocument = "Pilih profil, isi judul dan teks referensi maksimal 24.000 byte.";
inline constexpr const char* kProfileNotSaved = "Simpan profil terlebih dahulu.";
inline constexpr const char* kDocumentSelected = "Lepaskan referensi dari sesi sebelum menghapusnya.";
// The limit is spelled as a word, tiga (three), so this text has to be edited whenever that limit
// changes.
inline constexpr const char* kTooManySelected = "Pilih maksimal tiga referensi yang berbeda.";
inline constexpr const char* kSelectionWithoutProfile = "Pilih profil sebelum memakai referensi.";
inline constexpr const char* kSelectedNotFound = "Referensi tidak ditemukan pada profil ini. Pilih ulang referensi.";
inline constexpr const char* kRetrievalFailed = "Referensi tidak dapat diproses.";

}  // namespace parlune::knowledge::texts
