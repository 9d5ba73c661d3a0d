// The labels of the program's windows: the overlay and the settings window
// that the configuration document declares, and the practice window opened on
// demand. Pages and commands tell their caller by these.
#pragma once

namespace parlune::lib {

inline constexpr const char* kOverlayLabel = "overlay";
inline constexpr const char* kSettingsLabel = "settings";
inline constexpr const char* kPracticeLabel = "practice";

}  // namespace parlune::lib
