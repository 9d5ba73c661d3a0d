/*
 * Turns commands from the pages into calls on the window, shortcut and screen-solve code.
 * register_window_commands binds each command name to a handler; the small wrappers reorder the
 * arguments or unwrap the calling window's label, then pass the call on. The code that brings
 * windows forward is here: show_settings and show_practice find their window, and show_practice
 * creates it when absent, then both end in bring_forward, while show_overlay works through the
 * dock and window-mode calls. Failures travel back as AppError values, and a step that fails stops
 * the ones after it.
 */
#include "ipc/window_commands.h"

#include <optional>
#include <string>

#include "app_session/app_session_state.h"
#include "base/uuid.h"
#include "ipc/screen_solve.h"
#include "lib/core_texts.h"
#include "lib/error_conversions.h"
#include "lib/event_payload.h"
#include "lib/window_labels.h"
#include "net/url.h"
#include "os/capture_protection_check.h"
#include "os/hotkeys.h"
#include "os/overlay_dock.h"
#include "os/window.h"

namespace parlune::ipc {
namespace {

// The braces fill WindowModeChange by position, so the values must stay in its field order. Three
// of them share the type optional<bool>, so swapping two would still compile.
Result<os::WindowMode, lib::AppError> set_window_mode(std::optional<bool> stealth, std::optional<bool> click_through,
                                                      std::optional<bool> hidden, std::optional<double> bg_opacity,
                                                      lib::AppHandle& app, app_session::AppSessionState& state) {
  return os::apply_window_mode(app, state, os::WindowModeChange{stealth, click_through, hidden, bg_opacity});
}

// The label comes from the CallingWindow object and not from a page argument, so the page's own
// arguments carry only `enabled`.
Result<bool, lib::AppError> main_window_privacy(std::optional<bool> enabled, const platform::CallingWindow& window,
                                                lib::AppHandle& app) {
  return os::main_window_privacy(window.label, app, enabled);
}

Result<os::OverlayDockState, lib::AppError> set_overlay_docked(bool docked, lib::AppHandle& app,
                                                               app_session::AppSessionState& state) {
  return os::dock_overlay(app, state, docked);
}

Result<os::HotkeyUpdateResult, lib::AppError> hotkeys_set(os::HotkeyAction action, std::string combo,
                                                          lib::AppHandle& app, app_session::AppSessionState& state) {
  return os::hotkeys_set(app, state, action, combo);
}

Result<std::string, lib::AppError> solve_screen(std::optional<std::uint32_t> monitor, lib::AppHandle& app,
                                                app_session::AppSessionState& state, db::DbRepo& db) {
  return request_screen_solve(app, state, db, monitor);
}

Result<os::StealthTestResult, lib::AppError> stealth_self_test(lib::AppHandle& app,
                                                               app_session::AppSessionState& state) {
  return os::stealth_self_test(app, state);
}

Result<void, lib::AppError> stealth_pattern_ready(const platform::CallingWindow& window,
                                                  app_session::AppSessionState& state) {
  return os::stealth_pattern_ready(window.label, state);
}

Result<void, lib::AppError> show_practice_command(const platform::CallingWindow& window, lib::AppHandle& app,
                                                  std::optional<std::string> plan_id) {
  return show_practice(window.label, app, plan_id);
}

// Without a plan the address is plain practice.html. With one, the id follows "?plan=", where an
// opening brace becomes %7B.
platform::WindowSpec practice_window_spec(const std::optional<std::string>& plan_id, const lib::CoreTexts& words) {
  platform::WindowSpec spec;
  // This must be the same label show_practice looks up, or a second call would not find the open
  // window.
  spec.label = lib::kPracticeLabel;
  // The id travels percent-encoded: its braced and URN forms hold "{", "}" and ":".
  spec.url = plan_id ? "practice.html?plan=" + net::percent_encode(*plan_id) : "practice.html";
  spec.title = words.practice_window_title;
  spec.width = 1100;
  spec.height = 760;
  spec.min_width = 720;
  spec.min_height = 560;
  // Created hidden, because bring_forward does the showing through the protected path.
  spec.visible = false;
  spec.content_protected = false;
  spec.camera = true;
  spec.background_color = "#080808";  // the practice page's own
  return spec;
}

// Hands the protected show to the UI thread, then gives the window the focus.
Result<void, lib::AppError> bring_forward(lib::AppHandle& app, std::shared_ptr<platform::Window> window) {
  // Bound before the move below, which empties `window`; the focus call still needs the object.
  auto& focus_target = *window;
  if (!os::post_show_window_protected(app, std::move(window))) {
    return unexpected(lib::window_error("the user-interface thread takes no more work"));
  }
  // An error here does not mean the window stayed hidden, since the show was already posted.
  if (auto focused = focus_target.focus(); !focused) return unexpected(lib::window_error(focused.error()));
  return {};
}

}  // namespace

Result<void, lib::AppError> show_overlay(lib::AppHandle& app, app_session::AppSessionState& state) {
  // Undocking goes first; if it fails, the window mode is not touched.
  if (auto docked = os::dock_overlay(app, state, false); !docked) return unexpected(docked.error());
  // Only these two fields are named, so stealth and bg_opacity keep the defaults of
  // WindowModeChange.
  auto mode = os::apply_window_mode(app, state, os::WindowModeChange{.click_through = false, .hidden = false});
  if (!mode) return unexpected(mode.error());
  return {};
}

Result<void, lib::AppError> show_settings(lib::AppHandle& app, std::optional<os::SettingsPage> page) {
  auto settings = app.desktop().windows.window(lib::kSettingsLabel);
  // Unlike the practice window, the settings window is not created on demand; its absence is an
  // error.
  if (!settings) return unexpected(lib::plain_error(lib::ErrorKind::WindowMissing, "error.internal"));
  // The page choice is sent before the window comes forward, and a failed send leaves the window
  // where it was.
  if (page) {
    if (!app.emit(kSettingsPageEvent, lib::event_payload(*page))) return unexpected(lib::internal_error());
  }
  if (auto shown = settings->set_skip_taskbar(false); !shown) return unexpected(lib::window_error(shown.error()));
  return bring_forward(app, std::move(settings));
}

// An open room is never given a new plan. With a room open, a valid id raises the window and
// returns "roomOpen", while no id, or one such as "abc", raises it and succeeds. With no room
// open, the window is created, with the plan if the id is valid.
Result<void, lib::AppError> show_practice(const std::string& caller, lib::AppHandle& app,
                                          const std::optional<std::string>& plan_id) {
  // Checked before any window is looked up or created, so a refused caller changes nothing.
  if (caller != lib::kSettingsLabel) return unexpected(lib::plain_error(lib::ErrorKind::Denied, "error.internal"));
  const auto usable_plan = plan_id && base::is_uuid_text(*plan_id) ? plan_id : std::nullopt;
  auto& windows = app.desktop().windows;
  auto practice = windows.window(lib::kPracticeLabel);
  if (practice && usable_plan) {
    // The plan cannot replace the open run; the room it stands in comes to the front.
    if (auto shown = bring_forward(app, std::move(practice)); !shown) return unexpected(shown.error());
    // Still an error although the window was raised, so the caller learns that its plan was not
    // taken up.
    return unexpected(lib::practice_error("roomOpen"));
  }
  if (!practice) {
    auto created = windows.create_window(practice_window_spec(usable_plan, lib::core_texts(app)));
    if (!created) return unexpected(lib::window_error(created.error()));
    practice = std::move(*created);
  }
  // Reached with a newly created window, or with an open one when no usable plan was given.
  return bring_forward(app, std::move(practice));
}

// After the name and handler, the argument sources must follow the handler's parameter order:
// set_window_mode takes four page values, then the app handle, then the session state. The quoted
// keys are the names the pages send, such as "clickThrough" for click_through, so renaming one
// also means changing its callers.
void register_window_commands(lib::CommandRegistry& commands) {
  commands.add("get_window_mode", os::get_window_mode, lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add("set_window_mode", set_window_mode, lib::optional_arg<bool>("stealth"),
               lib::optional_arg<bool>("clickThrough"), lib::optional_arg<bool>("hidden"),
               lib::optional_arg<double>("bgOpacity"), lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add("main_window_privacy", main_window_privacy, lib::optional_arg<bool>("enabled"), lib::calling_window,
               lib::app_handle);
  commands.add("set_overlay_docked", set_overlay_docked, lib::arg<bool>("docked"), lib::app_handle,
               lib::state<app_session::AppSessionState>);
  commands.add("reset_overlay_layout", os::reset_overlay_layout, lib::app_handle,
               lib::state<app_session::AppSessionState>);
  commands.add("hotkeys_get", os::hotkeys_get, lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add("hotkeys_set", hotkeys_set, lib::arg<os::HotkeyAction>("action"), lib::arg<std::string>("combo"),
               lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add("show_overlay", show_overlay, lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add("show_settings", show_settings, lib::app_handle, lib::optional_arg<os::SettingsPage>("page"));
  commands.add("solve_screen", solve_screen, lib::optional_arg<std::uint32_t>("monitor"), lib::app_handle,
               lib::state<app_session::AppSessionState>, lib::state<db::DbRepo>);
  commands.add("stealth_self_test", stealth_self_test, lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add("stealth_pattern_ready", stealth_pattern_ready, lib::calling_window,
               lib::state<app_session::AppSessionState>);
  // Registers the wrapper, since show_practice itself takes a label string in place of a
  // CallingWindow.
  commands.add("show_practice", show_practice_command, lib::calling_window, lib::app_handle,
               lib::optional_arg<std::string>("planId"));
}

}  // namespace parlune::ipc
