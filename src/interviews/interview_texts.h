// The user-facing texts of interview plans and companies.
#pragma once

namespace parlune::interviews::texts {

inline constexpr const char* kProfileNotSaved = "Simpan profil terlebih dahulu.";
inline constexpr const char* kIntroductionOfAnotherProfile =
    "Naskah perkenalan harus berasal dari profil yang dipilih.";
// One text for all four changing commands, which is why it speaks of both plans and companies.
inline constexpr const char* kSessionRunning =
    "Akhiri sesi sebelum menyimpan atau menghapus rencana/perusahaan. Draft tetap tersedia.";
inline constexpr const char* kPlanInUse = "Lepaskan rencana aktif di ruang kerja sebelum menghapusnya.";
// This and the next two are the refusals of load_plan_for_session, in the order of its checks.
inline constexpr const char* kPlanMissing = "Rencana tidak tersedia. Pilih kembali rencana interview.";
inline constexpr const char* kPlanOfAnotherProfile = "Rencana ini milik profil lain. Pilih profil yang sesuai.";
// Answers both the completed and the cancelled status.
inline constexpr const char* kPlanClosed =
    "Rencana sudah selesai atau dibatalkan. Ubah status atau buat rencana baru sebelum dipakai.";

}  // namespace parlune::interviews::texts
