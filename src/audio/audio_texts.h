// The user-facing texts of the audio device commands, as the core sends them.
#pragma once

namespace parlune::audio::texts {

inline constexpr const char* kProbeBusy = "Tes tangkapan masih berlangsung. Tunggu lima detik.";
inline constexpr const char* kSaveSourcesInSettings = "Save audio sources through Audio settings.";
inline constexpr const char* kVerifyCaptureInSession =
    "Use device selection and the live session meter to verify capture.";
inline constexpr const char* kEchoCalibrationMissing = "Echo calibration has not been implemented.";

}  // namespace parlune::audio::texts
