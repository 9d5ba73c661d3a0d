// The user-facing texts of the meeting's memory: its summary backlog and the
// corrections it takes.
#pragma once

namespace parlune::session::texts {

inline constexpr const char* kBacklogStalled =
    "Ringkasan rapat tertunda terlalu lama. Sesi dihentikan agar antrean tidak membesar. "
    "Periksa koneksi AI dan riwayat transkrip.";
inline constexpr const char* kCorrectionTooLarge = "Koreksi melebihi kapasitas konteks rapat.";

}  // namespace parlune::session::texts
