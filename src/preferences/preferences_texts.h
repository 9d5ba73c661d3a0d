// The user-facing texts of saving the application preferences.
#pragma once

namespace parlune::preferences::texts {

inline constexpr const char* kLocalCpuUnsupported =
    "CPU ini tidak mendukung mesin lokal. Pilih API utama atau API kuota gratis.";
inline constexpr const char* kLocalModelMissing = "Unduh model lokal melalui Audio terlebih dahulu.";
// Engines may be switched during a session, while audio devices and privacy wait until it stops,
// so the text states both halves.
inline constexpr const char* kOnlyEnginesDuringSession =
    "Hentikan sesi untuk mengganti perangkat audio atau privasi. Mesin AI dapat diganti langsung.";
inline constexpr const char* kMeetingFinishing = "Tunggu rapat selesai sebelum mengganti mesin.";
// This text and the next refer to the key of the engine currently selected, not to every engine's
// key.
inline constexpr const char* kNoTranscriptionKey = "Hubungkan key mesin transkripsi yang dipilih.";
inline constexpr const char* kNoAnswerKey = "Hubungkan key mesin jawaban yang dipilih.";

}  // namespace parlune::preferences::texts
