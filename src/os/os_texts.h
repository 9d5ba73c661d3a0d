// The user-facing texts of the shortcuts and the windows' modes, as the core
// sends them.
#pragma once

namespace parlune::os::texts {

inline constexpr const char* kShortcutTaken =
    "failed to register shortcut: Combination is already assigned to another action";
inline constexpr const char* kShortcutParseError = "Parse error: {}";
inline constexpr const char* kShortcutNotRegistered = "Shortcut is not registered";
inline constexpr const char* kNoAppWindow = "No app window is available";

}  // namespace parlune::os::texts
