// The user-facing texts of the profile's résumé import and AI questions, as
// the core sends them.
#pragma once

namespace parlune::profile::texts {

// Résumé import.
inline constexpr const char* kNoSavedProfile = "Pilih atau simpan profil dahulu.";
inline constexpr const char* kNoSelectableText = "No selectable text found. Paste the text instead.";
inline constexpr const char* kNotPdf = "File header does not match PDF magic bytes";
inline constexpr const char* kNotDocx = "File header does not match DOCX/ZIP magic bytes";
inline constexpr const char* kBinaryAsText = "Binary executable cannot be read as text";
inline constexpr const char* kFileSizeRefusal = "File size {} exceeds 5 MB limit";
inline constexpr const char* kUnsupportedExtension = "Unsupported extension for {}";
inline constexpr const char* kPdfTooLargeToLoad = "PDF is too large to load";
inline constexpr const char* kPdfUnreadable = "PDF could not be read";
inline constexpr const char* kPdfLocked = "PDF is protected by a password";
inline constexpr const char* kPdfTooSlow = "PDF took too long to read";
inline constexpr const char* kPdfReaderStopped = "PDF reader stopped on this file";
inline constexpr const char* kPdfPageLimit =
    "PDF melebihi 100 halaman. Pilih halaman yang diperlukan atau tempel bagian teks saja.";
inline constexpr const char* kPdfTextLimit =
    "Teks PDF melebihi 512 KiB. Pilih halaman yang diperlukan atau tempel bagian teks saja.";

// AI questions about the profile.
inline constexpr const char* kNoQuestions = "AI tidak mengembalikan pertanyaan. Coba kembali.";
inline constexpr const char* kSummariseFirst = "Ringkas konteks sebelum meminta pertanyaan AI.";
inline constexpr const char* kQuestionsTimedOut = "Permintaan pertanyaan melewati batas waktu. Coba kembali.";

// A profile over its token budget names what each part counts.
inline constexpr const char* kBudget = "Total tokens: {} / {} (resume: {}, jd: {}, notes: {}, custom: {})";

}  // namespace parlune::profile::texts
