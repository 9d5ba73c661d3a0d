// What a global shortcut does when it is pressed or released, and the overlay
// toggles the tray shares with the shortcuts.
#pragma once

#include "app_session/app_session_state.h"
#include "lib/app_handle.h"
#include "platform/global_shortcuts.h"

namespace parlune::os {

inline constexpr float kOpacityStep = 0.05f;
inline constexpr double kMoveStep = 20;  // logical pixels

// Finds the action bound to the shortcut and performs it on the overlay.
void shortcut_action_task(lib::AppHandle& app, const platform::Shortcut& shortcut, platform::ShortcutState state);

enum class OverlayToggle { Visibility, ClickThrough };
// The tray's two overlay toggles.
void handle_global_shortcut(lib::AppHandle& app, OverlayToggle toggle);

}  // namespace parlune::os
