// The overlay's window modes and the capture protection of the windows: the
// native operations behind each switch, the rule that re-applies protection at
// every show, and the window-mode operations called under the window-mode lock.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/window_labels.h"
#include "os/window_mode_record.h"
#include "platform/window_host.h"

namespace parlune::os {

// The settings keys of the window mode that outlives a restart.
inline constexpr std::string_view kWindowStealthKey = "window_stealth";
inline constexpr std::string_view kMainWindowStealthKey = "main_window_stealth";
inline constexpr std::string_view kWindowBgOpacityKey = "window_bg_opacity";

inline constexpr const char* kCaptureProtectionErrorEvent = "capture-protection-error";
inline constexpr const char* kCaptureProtectionErrorText =
    "Screen capture setting could not be applied. Retry the Stealth switch.";

// The protection each protected window wants, re-applied whenever it is shown.
std::atomic<bool>& overlay_stealth_flag();
std::atomic<bool>& main_window_stealth_flag();

// On the UI thread. A hidden window is left alone: its protection is applied
// when it is next shown.
platform::Status set_capture_protection(platform::Window& window, bool enabled);
Result<bool, std::string> capture_protection_active(platform::Window& window);
// On the UI thread: shows without taking the focus, then applies the window's
// wanted protection; a failure is logged and announced, the window stays shown.
void show_window_protected(lib::AppHandle& app, platform::Window& window);
// Hands show_window_protected to the UI thread without waiting; false when
// that thread takes no more work.
bool post_show_window_protected(lib::AppHandle& app, std::shared_ptr<platform::Window> window);
platform::Status set_overlay_no_activate(platform::Window& window, bool enabled);

// The window-mode operations: called with the window-mode lock held; the
// snapshot on success, the window system's text on failure.
Result<WindowMode, std::string> set_click_through(WindowModeState& state, platform::Window& overlay, bool value);
Result<WindowMode, std::string> set_window_hidden(lib::AppHandle& app, WindowModeState& state,
                                                  const std::shared_ptr<platform::Window>& overlay, bool hidden);
Result<WindowMode, std::string> toggle_window_hidden(lib::AppHandle& app, WindowModeState& state,
                                                     const std::shared_ptr<platform::Window>& overlay);
WindowMode set_background_opacity(WindowModeState& state, float value);
Result<WindowMode, std::string> set_temporary_interactive(WindowModeState& state, platform::Window& overlay,
                                                          bool active);
Result<WindowMode, std::string> set_window_docked(WindowModeState& state, platform::Window& overlay, bool docked);

struct WindowModeChange {
  std::optional<bool> stealth = std::nullopt;
  std::optional<bool> click_through = std::nullopt;
  std::optional<bool> hidden = std::nullopt;
  std::optional<double> bg_opacity = std::nullopt;
};

// Applies the given parts of the overlay's mode, announces and stores it.
Result<WindowMode, lib::AppError> apply_window_mode(lib::AppHandle& app, app_session::AppSessionState& state,
                                                    const WindowModeChange& change);
// The mode, with `stealth` corrected from the real protection of a visible overlay.
Result<WindowMode, lib::AppError> get_window_mode(lib::AppHandle& app, app_session::AppSessionState& state);
// Settings window only: sets (when given) and reports its protection now in effect.
Result<bool, lib::AppError> main_window_privacy(const std::string& caller, lib::AppHandle& app,
                                                std::optional<bool> enabled);

// Sends "copilot-event" windowModeChanged when a session-event target is held.
void announce_window_mode(app_session::AppSessionState& state);

}  // namespace parlune::os
