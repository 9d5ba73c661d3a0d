// The user-facing texts of the desktop program's start on a Windows build that
// is too old; the rest of the core's own texts follow the interface language
// (lib/core_texts.h).
#pragma once

namespace parlune::lifecycle::texts {

// The start's refusals, shown in a message box before the start ends.
inline constexpr const char* kUnsupportedTitle = "Unsupported Windows version";
inline constexpr const char* kUnsupportedText =
    "Parlune requires Windows 10 build 19041 or newer, or Windows 11 (x64).";

}  // namespace parlune::lifecycle::texts
