// The user-facing texts of company research, as the core sends them.
#pragma once

namespace parlune::research::texts {

inline constexpr const char* kSessionRunning = "Akhiri sesi sebelum menjalankan riset perusahaan.";
inline constexpr const char* kAnotherRunning = "Riset lain masih berjalan. Tunggu atau batalkan dahulu.";
// Cancelling only drops the request on this side; the service may already have worked on it, so
// the text warns of a possible charge.
inline constexpr const char* kCancelled =
    "Riset dibatalkan. Permintaan yang sudah terkirim mungkin tetap dikenai biaya layanan.";
// Given for the overall limit; a request that hits its own shorter limit gives kUnreachable or
// kReportCutOff instead.
inline constexpr const char* kTimedOut = "Riset melewati batas waktu.";
inline constexpr const char* kSourceNotHttps = "Sumber harus berupa tautan HTTPS tanpa kredensial.";
inline constexpr const char* kBrowserUnavailable = "Browser tidak dapat dibuka.";
// A cited source the service named no title for.
inline constexpr const char* kUntitledSource = "Sumber";

// In an own-key research, this text and the next two mean that nothing was sent.
inline constexpr const char* kBadServiceAddress = "Alamat layanan riset tidak valid.";
inline constexpr const char* kBadModel = "Model riset tidak valid.";
inline constexpr const char* kServiceNotReady = "Layanan riset tidak dapat disiapkan.";
// No response head arrived, so there is no status to judge.
inline constexpr const char* kUnreachable = "Koneksi riset gagal atau melewati batas waktu.";
// Stands for every status outside 200 to 299, so it names several things to check.
inline constexpr const char* kRefused =
    "Layanan menolak riset. Periksa key, saldo, dan dukungan pencarian web pada model API utama. Impor riset dari AI "
    "lain tetap tersedia.";
inline constexpr const char* kReportCutOff = "Laporan riset terputus.";
inline constexpr const char* kResearchCutOff = "Riset perusahaan terputus.";
inline constexpr const char* kReportTooLarge = "Laporan riset melebihi batas ukuran.";
inline constexpr const char* kReportTooLong = "Laporan riset terlalu panjang.";
// The body is not strict JSON; kReportInvalid is for JSON whose output is missing or not an array.
inline constexpr const char* kReportUnreadable = "Format laporan riset tidak dapat dibaca.";
inline constexpr const char* kReportInvalid = "Laporan riset tidak valid.";
inline constexpr const char* kReportIncomplete =
    "Riset belum menghasilkan laporan lengkap. Coba kembali atau gunakan impor dari AI lain.";
// One text for four cases: a blank report, no completed search, more than 11000 bytes, or no
// citation kept.
inline constexpr const char* kReportUnsupported =
    "Riset tidak memiliki sumber web yang dapat diperiksa atau laporannya terlalu panjang. Hasil tidak disimpan.";

}  // namespace parlune::research::texts
