// The user-facing texts of the API keys: their refusals.
#pragma once

namespace parlune::secrets::texts {

inline constexpr const char* kDeleteDuringSession = "Akhiri sesi sebelum menghapus key yang digunakan.";

}  // namespace parlune::secrets::texts
