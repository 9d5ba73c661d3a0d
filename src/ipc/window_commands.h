// The overlay and desktop commands: window modes, the settings window's
// privacy, docking and the layout reset, the shortcut bindings, bringing the
// overlay, settings and practice windows forward, the screen solve and the
// capture-protection self-test.
#pragma once

#include <optional>
#include <string>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "os/settings_page_record.h"

namespace parlune::ipc {

inline constexpr const char* kSettingsPageEvent = "settings-page";

// Undocked, clickable and shown.
Result<void, lib::AppError> show_overlay(lib::AppHandle& app, app_session::AppSessionState& state);
Result<void, lib::AppError> show_settings(lib::AppHandle& app, std::optional<os::SettingsPage> page);
// From the settings window only; a plan id that is not a UUID counts as none.
Result<void, lib::AppError> show_practice(const std::string& caller, lib::AppHandle& app,
                                          const std::optional<std::string>& plan_id);

void register_window_commands(lib::CommandRegistry& commands);

}  // namespace parlune::ipc
