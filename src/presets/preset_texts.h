// The user-facing texts of session presets.
#pragma once

namespace parlune::presets::texts {

inline constexpr const char* kNameInvalid = "Isi nama preset maksimal 160 byte.";
inline constexpr const char* kSessionRunning = "Akhiri sesi sebelum menerapkan preset.";
inline constexpr const char* kPresetMissing = "Preset tidak ditemukan.";

}  // namespace parlune::presets::texts
