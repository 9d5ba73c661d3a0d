#include "ipc/window_commands.h"

#include <optional>
#include <string>

#include "os/hotkeys.h"
#include "os/overlay_dock.h"
#include "os/window.h"
#include "ipc/app_session_state.h"

namespace parlune::ipc {
namespace {

using ipc::AppSessionState;

Result<os::WindowMode, lib::AppError> set_window_mode(std::optional<bool> stealth, std::optional<bool> click_through,
                                                      std::optional<bool> hidden, std::optional<double> bg_opacity,
                                                      lib::AppHandle& app, AppSessionState& state) {
  return os::apply_window_mode(app, state, os::WindowModeChange{stealth, click_through, hidden, bg_opacity});
}

Result<bool, lib::AppError> main_window_privacy(std::optional<bool> enabled, const lib::CallingWindow& window,
                                                lib::AppHandle& app) {
  return os::main_window_privacy(window.label, app, enabled);
}

Result<os::OverlayDockState, lib::AppError> set_overlay_docked(bool docked, lib::AppHandle& app,
                                                               AppSessionState& state) {
  return os::dock_overlay(app, state, docked);
}

Result<os::HotkeyUpdateResult, lib::AppError> hotkeys_set(os::HotkeyAction action, std::string combo,
                                                          lib::AppHandle& app, AppSessionState& state) {
  return os::hotkeys_set(app, state, action, combo);
}

}  // namespace

void register_window_commands(lib::CommandRegistry& commands) {
  commands.add("get_window_mode", os::get_window_mode, lib::app_handle, lib::state<AppSessionState>);
  commands.add("set_window_mode", set_window_mode, lib::optional_arg<bool>("stealth"),
               lib::optional_arg<bool>("clickThrough"), lib::optional_arg<bool>("hidden"),
               lib::optional_arg<double>("bgOpacity"), lib::app_handle, lib::state<AppSessionState>);
  commands.add("main_window_privacy", main_window_privacy, lib::optional_arg<bool>("enabled"), lib::calling_window,
               lib::app_handle);
  commands.add("set_overlay_docked", set_overlay_docked, lib::arg<bool>("docked"), lib::app_handle,
               lib::state<AppSessionState>);
  commands.add("reset_overlay_layout", os::reset_overlay_layout, lib::app_handle, lib::state<AppSessionState>);
  commands.add("hotkeys_get", os::hotkeys_get, lib::app_handle, lib::state<AppSessionState>);
  commands.add("hotkeys_set", hotkeys_set, lib::arg<os::HotkeyAction>("action"), lib::arg<std::string>("combo"),
               lib::app_handle, lib::state<AppSessionState>);
}

}  // namespace parlune::ipc
