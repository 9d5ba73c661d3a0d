/*
 * Turns a system shortcut or a tray toggle into a change of the overlay, a request to the session
 * or an action for the page. shortcut_action_task finds the bound action, performs it and ends
 * with announce, which sends the page action, if there is one, and then the current window mode.
 * Window changes go through the functions of os/window.h under the window_mode lock, which must be
 * released before announce takes it again. handle_global_shortcut does the two tray toggles
 * without looking up a binding.
 */
#include "os/shortcut_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "db/repo.h"
#include "db/settings.h"
#include "ipc/screen_solve.h"
#include "ipc/session_control.h"
#include "json/writer.h"
#include "lib/error_conversions.h"
#include "lib/window_labels.h"
#include "os/hotkeys.h"
#include "os/overlay_dock.h"
#include "os/shortcuts.h"
#include "os/window.h"
#include "records/codec.h"
#include "session/events/session_alerts.h"

namespace parlune::os {
namespace {

// Compares parsed shortcuts rather than text, so a binding written "control+esc" matches
// Ctrl+Escape. Bindings that do not parse are skipped, and the first match in the map's order
// wins.
std::optional<HotkeyAction> bound_action(app_session::AppSessionState& state, const platform::Shortcut& shortcut) {
  auto bindings = state.bindings.lock();
  for (const auto& [action, combo] : *bindings) {
    auto parsed = parse_combo(combo);
    if (parsed && *parsed == shortcut) return action;
  }
  return std::nullopt;
}

// A failed query counts as not visible.
bool overlay_visible(platform::Window& overlay) {
  auto visible = overlay.is_visible();
  return visible && *visible;
}

// Best effort: without a database, or when the write fails, the new opacity still holds for this
// run.
void store_opacity(lib::AppHandle& app, float opacity) {
  auto repo = app.states().find<db::DbRepo>();
  if (!repo) return;
  std::string text;
  json::append_float(text, opacity);
  (void)db::set_setting(*repo, std::string(kWindowBgOpacityKey), text);
}

// Turns the logical step into physical pixels, dropping the fraction: scale 1.25 gives 25, and
// 1.33 gives 26 from 26.6. An unreadable scale falls back to 20.
std::int32_t move_step(platform::Window& overlay) {
  auto scale = overlay.scale_factor();
  if (!scale) return static_cast<std::int32_t>(kMoveStep);
  const double step = std::trunc(*scale * kMoveStep);
  if (std::isnan(step)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Limits the value before the cast, which is undefined for a double outside the integer's range.
  return static_cast<std::int32_t>(step < kMin ? kMin : (step > kMax ? kMax : step));
}

// False when the move must end the task without its events (the overlay is docked).
bool move_overlay(app_session::AppSessionState& state, platform::Window& overlay, HotkeyAction action) {
  // A docked tab keeps its place at the edge.
  if (state.overlay_dock.lock()->docked) return false;
  auto position = overlay.outer_position();
  // With no known position there is nothing to move from, but the caller still sends its events.
  if (!position) return true;
  const std::int64_t step = move_step(overlay);
  // 64-bit sums cannot overflow near the ends of the 32-bit range; clamp32 brings them back into
  // it.
  std::int64_t x = position->x;
  std::int64_t y = position->y;
  switch (action) {
    case HotkeyAction::moveUp: y -= step; break;
    case HotkeyAction::moveDown: y += step; break;
    case HotkeyAction::moveLeft: x -= step; break;
    // Stands for moveRight, as the caller passes just the four move actions.
    default: x += step; break;
  }
  auto clamp32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  (void)overlay.set_position(platform::Point{clamp32(x), clamp32(y)});
  return true;
}

// Does nothing without an event handle. The mode is copied out first, so the window_mode lock is
// not held while the event is sent.
void announce(app_session::AppSessionState& state, std::optional<session::UiActionKind> page_action) {
  auto target = state.event_handle();
  if (!target) return;
  if (page_action) (void)session::emit_copilot_event(*target, session::events::UiAction{*page_action});
  const WindowMode mode = state.window_mode.lock()->mode;
  (void)session::emit_copilot_event(*target, session::events::WindowModeChanged{mode});
}

// A failed solve becomes the alert of its error text.
void solve_screen(lib::AppHandle& app, app_session::AppSessionState& state) {
  auto db = app.states().find<db::DbRepo>();
  // A missing database is turned into an internal error, so it reaches the same alert as a failed
  // request.
  auto solved = db ? ipc::request_screen_solve(app, state, *db, std::nullopt)
                   : Result<std::string, lib::AppError>(unexpected(lib::internal_error()));
  if (solved) return;
  if (auto target = state.event_handle()) session::emit_system_alert(*target, lib::app_error_text(solved.error()));
}

// An overlay that is about to be shown is undocked first, so it returns at its saved size instead
// of as a tab. Hiding a docked overlay leaves it docked. dock_overlay locks window_mode itself and
// so must finish before the lock for the toggle is taken.
bool toggle_visibility(lib::AppHandle& app, app_session::AppSessionState& state,
                       const std::shared_ptr<platform::Window>& overlay) {
  if (!overlay_visible(*overlay)) (void)dock_overlay(app, state, false);
  return toggle_window_hidden(app, *state.window_mode.lock(), overlay).has_value();
}

}  // namespace

void shortcut_action_task(lib::AppHandle& app, const platform::Shortcut& shortcut, platform::ShortcutState event) {
  auto state = app.states().find<app_session::AppSessionState>();
  if (!state) return;
  // The lookup is made at the time of the event, so a changed binding applies from the next key
  // press.
  const auto action = bound_action(*state, shortcut);
  if (!action) return;
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return;
  const bool pressed = event == platform::ShortcutState::Pressed;
  std::optional<session::UiActionKind> page_action;

  // Handled ahead of the press check because the release has to switch it off again. If the change
  // fails, the page action is left out but the window mode is still announced.
  if (*action == HotkeyAction::temporaryInteractive) {
    if (set_temporary_interactive(*state->window_mode.lock(), *overlay, pressed)) {
      page_action =
          pressed ? session::UiActionKind::temporaryInteractiveOn : session::UiActionKind::temporaryInteractiveOff;
    }
    announce(*state, page_action);
    return;
  }
  // The remaining actions run on the press alone; otherwise one keystroke would run a toggle twice
  // and leave it where it was.
  if (!pressed) return;

  switch (*action) {
    case HotkeyAction::toggleGhost: {
      // The case's own block ends this lock before announce locks the mode again.
      auto mode = state->window_mode.lock();
      (void)set_click_through(*mode, *overlay, !mode->mode.clickThrough);
      break;
    }
    case HotkeyAction::toggleHidden: (void)toggle_visibility(app, *state, overlay); break;
    case HotkeyAction::increaseOpacity:
    case HotkeyAction::decreaseOpacity: {
      const float step = *action == HotkeyAction::increaseOpacity ? kOpacityStep : -kOpacityStep;
      float opacity;
      {
        // The inner block frees the mode before the database write. set_background_opacity limits
        // the sum, so the value stored is the one in effect, not the one asked for.
        auto mode = state->window_mode.lock();
        opacity = set_background_opacity(*mode, mode->mode.bgOpacity + step).bgOpacity;
      }
      store_opacity(app, opacity);
      break;
    }
    case HotkeyAction::moveUp:
    case HotkeyAction::moveDown:
    case HotkeyAction::moveLeft:
    case HotkeyAction::moveRight:
      // A docked overlay ends the task here, with neither event sent.
      if (!move_overlay(*state, *overlay, *action)) return;
      break;
    case HotkeyAction::scrollUp: page_action = session::UiActionKind::scrollUp; break;
    case HotkeyAction::scrollDown: page_action = session::UiActionKind::scrollDown; break;
    case HotkeyAction::increaseTextSize: page_action = session::UiActionKind::increaseTextSize; break;
    case HotkeyAction::decreaseTextSize: page_action = session::UiActionKind::decreaseTextSize; break;
    case HotkeyAction::forceAnswer:
    // Both actions make the same request.
    case HotkeyAction::regenerate: (void)ipc::request_force_answer(*state); break;
    case HotkeyAction::cancelGeneration: (void)ipc::request_cancel_generation(*state); break;
    case HotkeyAction::screenSolve: solve_screen(app, *state); break;
    default:  // temporaryInteractive acts above, on both edges
      break;
  }
  announce(*state, page_action);
}

void handle_global_shortcut(lib::AppHandle& app, OverlayToggle toggle) {
  auto state = app.states().find<app_session::AppSessionState>();
  if (!state) return;
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return;
  bool toggled = false;
  if (toggle == OverlayToggle::Visibility) {
    toggled = toggle_visibility(app, *state, overlay);
  } else {
    // The lock covers reading the old value and setting its opposite, so no other change falls
    // between them. It ends with this block, before announce_window_mode needs it.
    auto mode = state->window_mode.lock();
    toggled = set_click_through(*mode, *overlay, !mode->mode.clickThrough).has_value();
  }
  // A failed toggle is not announced.
  if (toggled) announce_window_mode(*state);
}

}  // namespace parlune::os
