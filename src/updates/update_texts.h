// The update cycle's user texts, as the core sends them.
#pragma once

namespace parlune::updates::texts {

// Literals live for the whole run, so these pointers never dangle, and inline gives every
// including file the same constants.
inline constexpr const char* kCheckFailed = "Tidak dapat memeriksa pembaruan. Coba lagi saat terhubung ke internet.";
inline constexpr const char* kCheckFirst = "Periksa pembaruan terlebih dahulu.";
inline constexpr const char* kWaitingForSession = "Pembaruan akan dipasang setelah sesi selesai.";
inline constexpr const char* kInstalling = "Memasang pembaruan. Aplikasi akan dibuka kembali.";
inline constexpr const char* kCancelled = "Pembaruan dibatalkan.";
// Says the current version is still available, so it suits only failures that leave the installed
// program as it was.
inline constexpr const char* kInstallFailed =
    "Pembaruan belum berhasil. Periksa koneksi dan coba lagi; versi saat ini tetap tersedia.";

}  // namespace parlune::updates::texts
