// The user-facing texts of the desktop program's start and its notification
// area icon.
#pragma once

#include <string_view>

namespace parlune::lifecycle::texts {

// The start's refusals, shown in a message box before the start ends.
inline constexpr const char* kUnsupportedTitle = "Unsupported Windows version";
inline constexpr const char* kUnsupportedText = "Parlune requires Windows 10 build 19041 or newer, or Windows 11 (x64).";
// A database that cannot be opened (damaged, not a database) is shown to the
// user with the library's text before the start ends.
inline constexpr const char* kStartFailedTitle = "Parlune startup failed";

// The tray icon and its menu.
inline constexpr std::string_view kTrayTooltip = "Parlune Desktop Copilot";
inline constexpr const char* kTrayOpenMainWindow = "Buka aplikasi utama";
inline constexpr const char* kTrayToggleOverlay = "Tampilkan / sembunyikan overlay";
inline constexpr const char* kTrayResetOverlay = "Reset posisi & ukuran overlay";
inline constexpr const char* kTrayToggleGhost = "Aktif / nonaktif klik tembus";
inline constexpr const char* kTrayQuit = "Keluar Parlune";

}  // namespace parlune::lifecycle::texts
