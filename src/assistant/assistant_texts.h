// The user-facing texts of saving the assistant's configuration.
#pragma once

namespace parlune::assistant::texts {

inline constexpr const char* kSummaryFinishing = "Tunggu ringkasan akhir selesai sebelum mengubah pengaturan AI.";
inline constexpr const char* kOnlyLanguageDuringSession =
    "Hentikan sesi sebelum mengganti fitur, mode akses, atau profil. Bahasa dapat diubah saat sesi berjalan.";

}  // namespace parlune::assistant::texts
