// The user-facing texts of the guided preparation tour.
#pragma once

namespace parlune::guide::texts {

inline constexpr const char* kSessionRunning = "Akhiri sesi sebelum melanjutkan tur persiapan.";
inline constexpr const char* kChangedElsewhere = "Panduan sudah berubah di jendela lain. Coba lagi.";
inline constexpr const char* kStepInvalid = "Langkah panduan tidak valid.";

}  // namespace parlune::guide::texts
