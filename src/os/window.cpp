/*
 * Keeps the overlay's mode (click-through, hidden, opacity, capture protection) in step with the
 * real windows, and the settings window's protection likewise. apply_window_mode makes changes
 * under the window_mode lock, then announces and stores them after releasing it. Two atomic flags
 * hold the wanted protection, because a hidden window is skipped by set_capture_protection and
 * gets its protection from show_window_protected when it is shown. Docking and temporary
 * interaction suspend click-through without altering the recorded choice.
 */
#include "os/window.h"

#include <cmath>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "db/repo.h"
#include "db/settings.h"
#include "json/writer.h"
#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "lib/event_payload.h"
#include "lib/window_labels.h"
#include "os/os_texts.h"
#include "os/ui_job.h"
#include "session/events/session_alerts.h"

namespace parlune::os {
namespace {

// Windows other than these two are shown with protection off.
bool wanted_protection(const std::string& label) {
  if (label == lib::kSettingsLabel) return main_window_stealth_flag().load();
  if (label == lib::kOverlayLabel) return overlay_stealth_flag().load();
  return false;
}

// Refused before anything is tried or stored: the desktop has no such protection.
lib::AppError no_capture_protection() { return lib::plain_error(lib::ErrorKind::Window, "error.stealthUnsupported"); }

// The activation style and the mouse handling change together; if the first fails, the second is
// not tried.
platform::Status apply_effective_click_through(platform::Window& overlay, bool value) {
  if (auto status = set_overlay_no_activate(overlay, value); !status) return status;
  return overlay.set_ignore_cursor_events(value);
}

std::string opacity_text(float value) {
  std::string text;
  json::append_float(text, value);
  return text;
}

// Stores one settings key when the database is open; its failure as the storage error.
Result<void, lib::AppError> store_setting(lib::AppHandle& app, std::string_view key, std::string value) {
  auto repo = app.states().find<db::DbRepo>();
  // With no database the change still counts as done and lasts for this run.
  if (!repo) return {};
  return lib::map_storage_result(db::set_setting(*repo, std::string(key), std::move(value)));
}

// The stealth step of apply_window_mode, on the UI thread: every overlay window
// in order, rolled back to the previous value up to the failed one.
platform::Status apply_stealth(const std::vector<std::shared_ptr<platform::Window>>& overlays, bool stealth,
                               bool previous) {
  // The rollback includes the failed window, since set_capture_protection can fail after the
  // setting was changed, when it is read back. With three windows and a failure at the second, the
  // first two get the previous value and the third is not touched. The first error is returned
  // even if the rollback fails too.
  for (std::size_t failed = 0; failed < overlays.size(); ++failed) {
    auto status = set_capture_protection(*overlays[failed], stealth);
    if (status) continue;
    for (std::size_t i = 0; i <= failed; ++i) {
      if (auto rollback = set_capture_protection(*overlays[i], previous); !rollback) {
        spdlog::error("Could not restore window capture protection rollback_error={}", rollback.error());
      }
    }
    return status;
  }
  // Stored once all windows accepted the value, so overlays skipped as hidden take it up when
  // shown.
  overlay_stealth_flag().store(stealth);
  return {};
}

}  // namespace

// Atomic because it is written in a UI job and read when a window is shown, without the
// window_mode lock. It is false until a value is stored.
std::atomic<bool>& overlay_stealth_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::atomic<bool>& main_window_stealth_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Success means either that the window is visible and reports the requested state, or that it is
// hidden and was left alone.
platform::Status set_capture_protection(platform::Window& window, bool enabled) {
  auto visible = window.is_visible();
  if (!visible) return unexpected(visible.error());
  if (!*visible) return {};
  auto current = window.capture_excluded();
  if (!current) return unexpected(current.error());
  if (*current == enabled) return {};
  if (auto status = window.set_capture_excluded(enabled); !status) return status;
  // Reads the state back, so a change accepted but not carried out still counts as a failure.
  auto confirmed = window.capture_excluded();
  if (!confirmed) return unexpected(confirmed.error());
  if (*confirmed != enabled)
    return unexpected(std::string("the window system did not confirm the requested capture mode"));
  return {};
}

Result<bool, std::string> capture_protection_active(platform::Window& window) { return window.capture_excluded(); }

void show_window_protected(lib::AppHandle& app, platform::Window& window) {
  // Showing comes first because set_capture_protection ignores a window that is not visible. A
  // failure of either step ends in the same error event.
  platform::Status status = window.show_without_activation();
  // A desktop without the protection has nothing to apply and nothing to report.
  if (status && app.desktop().windows.can_exclude_from_capture()) {
    status = set_capture_protection(window, wanted_protection(window.label()));
  }
  if (status) return;
  spdlog::error("Could not apply capture protection when showing window error={}", status.error());
  (void)app.emit(kCaptureProtectionErrorEvent, kCaptureProtectionErrorText);
}

// The job holds shared ownership of the app and the window, so both live until it has run. The
// result says whether it was queued, not whether the window was shown.
bool post_show_window_protected(lib::AppHandle& app, std::shared_ptr<platform::Window> window) {
  return app.desktop().windows.ui().post(
      [app = app.shared_from_this(), window = std::move(window)] { show_window_protected(*app, *window); });
}

platform::Status set_overlay_no_activate(platform::Window& window, bool enabled) {
  auto status = window.set_no_activate(enabled);
  if (status) spdlog::debug("Updated overlay activation style enabled={}", enabled);
  return status;
}

Result<WindowMode, std::string> set_click_through(WindowModeState& state, platform::Window& overlay, bool value) {
  // During temporary interaction the window is left alone and the choice is just recorded;
  // set_temporary_interactive applies it on release. While docked, false is applied whatever was
  // chosen.
  if (!state.temporary_interactive) {
    if (auto status = apply_effective_click_through(overlay, value && !state.docked); !status) {
      return unexpected(status.error());
    }
  }
  state.mode.clickThrough = value;
  spdlog::info("Updated window click-through mode click_through={}", value);
  return state.mode;
}

// Hiding is done at once and can fail, leaving the mode unchanged. Showing is queued for the UI
// thread, so hidden becomes false before the window appears, and a failure to show is reported by
// show_window_protected.
Result<WindowMode, std::string> set_window_hidden(lib::AppHandle& app, WindowModeState& state,
                                                  const std::shared_ptr<platform::Window>& overlay, bool hidden) {
  if (hidden) {
    lib::cancel_app_work(app, {lib::WorkKind::voiceFollow});
    if (auto status = overlay->hide(); !status) return unexpected(status.error());
  } else {
    post_show_window_protected(app, overlay);
  }
  state.mode.hidden = hidden;
  spdlog::info("Updated window hidden state hidden={}", hidden);
  return state.mode;
}

Result<WindowMode, std::string> toggle_window_hidden(lib::AppHandle& app, WindowModeState& state,
                                                     const std::shared_ptr<platform::Window>& overlay) {
  auto visible = overlay->is_visible();
  if (!visible) return unexpected(visible.error());
  // The current visibility is passed as the new hidden value: a visible window gets hidden, a
  // hidden one shown. It asks the window itself, not the recorded mode.
  return set_window_hidden(app, state, overlay, *visible);
}

WindowMode set_background_opacity(WindowModeState& state, float value) {
  state.mode.bgOpacity = value < kMinOpacity ? kMinOpacity : (value > kMaxOpacity ? kMaxOpacity : value);
  spdlog::debug("Updated window background opacity opacity={}", state.mode.bgOpacity);
  return state.mode;
}

// With click-through chosen and the overlay undocked, active = true makes the window clickable and
// active = false returns it to click-through. When docked it stays clickable either way. The
// recorded choice is not changed.
Result<WindowMode, std::string> set_temporary_interactive(WindowModeState& state, platform::Window& overlay,
                                                          bool active) {
  state.temporary_interactive = active;
  const bool effective = !active && !state.docked && state.mode.clickThrough;
  if (auto status = apply_effective_click_through(overlay, effective); !status) return unexpected(status.error());
  spdlog::debug("Updated temporary interactive state temporary_interactive={} effective_click_through={}", active,
                effective);
  return state.mode;
}

Result<WindowMode, std::string> set_window_docked(WindowModeState& state, platform::Window& overlay, bool docked) {
  const bool effective = !docked && state.mode.clickThrough && !state.temporary_interactive;
  if (auto status = apply_effective_click_through(overlay, effective); !status) return unexpected(status.error());
  // Set after the window accepted the change, so a failure keeps the former docked state.
  // mode.clickThrough is left as chosen, which is what undocking later restores.
  state.docked = docked;
  return state.mode;
}

void announce_window_mode(app_session::AppSessionState& state) {
  const WindowMode mode = state.window_mode.lock()->mode;
  if (auto target = state.event_handle())
    (void)session::emit_copilot_event(*target, session::events::WindowModeChanged{mode});
}

// Applies the fields set in the change in a fixed order: stealth, click-through, hidden, opacity.
Result<WindowMode, lib::AppError> apply_window_mode(lib::AppHandle& app, app_session::AppSessionState& state,
                                                    const WindowModeChange& change) {
  auto& windows = app.desktop().windows;
  WindowMode snapshot;
  std::optional<lib::AppError> failure;
  bool applied = false;
  bool stealth_applied = false;
  bool opacity_applied = false;
  {
    // Held while the UI job below runs and is waited for, so nothing in that job may lock
    // window_mode; it would wait for this thread without end.
    auto mode = state.window_mode.lock();
    auto overlay = windows.window(lib::kOverlayLabel);
    if (!overlay) return unexpected(lib::plain_error(lib::ErrorKind::WindowMissing, "error.internal"));

    if (change.stealth) {
      std::vector<std::shared_ptr<platform::Window>> overlays;
      for (auto& window : windows.windows()) {
        if (window->label() == lib::kOverlayLabel) overlays.push_back(window);
      }
      if (overlays.empty()) return unexpected(lib::window_error(texts::kNoAppWindow));
      const bool wanted = *change.stealth;
      // Turning protection off is still allowed on a desktop without support for it.
      if (wanted && !windows.can_exclude_from_capture()) return unexpected(no_capture_protection());
      const bool previous = mode->mode.stealth;
      auto status = run_ui_job(windows.ui(), [&overlays, wanted, previous]() -> platform::Status {
        return apply_stealth(overlays, wanted, previous);
      });
      // Can return directly, as stealth is the first step and nothing has been applied before it.
      if (!status) return unexpected(lib::window_error(status.error()));
      mode->mode.stealth = wanted;
      stealth_applied = true;
      applied = true;
      spdlog::info("Updated window stealth mode stealth={}", wanted);
    }
    // A later step that fails ends the change; what was applied before it stays
    // applied, and is announced and stored before the failure is answered.
    if (change.click_through) {
      if (auto done = set_click_through(*mode, *overlay, *change.click_through); !done) {
        failure = lib::window_error(done.error());
      } else {
        applied = true;
      }
    }
    if (!failure && change.hidden) {
      if (auto done = set_window_hidden(app, *mode, overlay, *change.hidden); !done) {
        failure = lib::window_error(done.error());
      } else {
        applied = true;
      }
    }
    if (!failure && change.bg_opacity) {
      // NaN has to be stopped here, since it would fail both comparisons in set_background_opacity
      // and be kept as the opacity.
      if (!std::isfinite(*change.bg_opacity)) {
        failure = lib::plain_error(lib::ErrorKind::Validation, "error.invalid_opacity");
      } else {
        set_background_opacity(*mode, static_cast<float>(*change.bg_opacity));
        opacity_applied = true;
        applied = true;
      }
    }
    // Copied under the lock, so the events and the stored settings below describe one consistent
    // state.
    snapshot = mode->mode;
  }
  // With nothing applied there is nothing to announce. If stealth succeeded and click-through
  // failed, for example, the event and the stored stealth value still go out and the error follows
  // at the end.
  if (failure && !applied) return unexpected(std::move(*failure));

  (void)app.emit("window-mode", lib::event_payload(snapshot));
  if (stealth_applied) {
    // A storage error is returned here after the window-mode event was sent; the windows keep
    // their new mode.
    if (auto stored = store_setting(app, kWindowStealthKey, snapshot.stealth ? "true" : "false"); !stored) {
      return unexpected(stored.error());
    }
  }
  if (opacity_applied) {
    if (auto stored = store_setting(app, kWindowBgOpacityKey, opacity_text(snapshot.bgOpacity)); !stored) {
      return unexpected(stored.error());
    }
  }
  if (auto target = state.event_handle())
    (void)session::emit_copilot_event(*target, session::events::WindowModeChanged{snapshot});
  if (failure) return unexpected(std::move(*failure));
  return snapshot;
}

// Refreshes the recorded stealth value from the visible overlay windows before answering; the
// other fields come from the record.
Result<WindowMode, lib::AppError> get_window_mode(lib::AppHandle& app, app_session::AppSessionState& state) {
  auto mode = state.window_mode.lock();
  auto query = rt::run_blocking([&app]() -> Result<std::optional<bool>, std::string> {
    // Stays empty when no overlay is visible, and then the recorded value is kept. Otherwise one
    // protected window among the visible ones is enough for true.
    std::optional<bool> protected_now;
    for (auto& window : app.desktop().windows.windows()) {
      if (window->label() != lib::kOverlayLabel) continue;
      auto visible = window->is_visible();
      if (!visible) return unexpected(visible.error());
      if (!*visible) continue;
      auto active = capture_protection_active(*window);
      if (!active) return unexpected(active.error());
      protected_now = protected_now.value_or(false) || *active;
    }
    return protected_now;
  });
  if (!query) return unexpected(lib::window_error(query.error()));
  if (*query) mode->mode.stealth = **query;
  return mode->mode;
}

// With enabled empty this just reads the state; with a value it applies and stores it. Callers
// other than the settings window are refused.
Result<bool, lib::AppError> main_window_privacy(const std::string& caller, lib::AppHandle& app,
                                                std::optional<bool> enabled) {
  if (caller != lib::kSettingsLabel) return unexpected(lib::plain_error(lib::ErrorKind::Denied, "error.internal"));
  auto& windows = app.desktop().windows;
  auto settings = windows.window(lib::kSettingsLabel);
  if (!settings) return unexpected(lib::plain_error(lib::ErrorKind::WindowMissing, "error.internal"));
  if (enabled.value_or(false) && !windows.can_exclude_from_capture()) return unexpected(no_capture_protection());

  auto result = run_ui_job(windows.ui(), [&settings, enabled]() -> Result<bool, std::string> {
    if (enabled) {
      if (auto status = set_capture_protection(*settings, *enabled); !status) return unexpected(status.error());
      // Remembered for a hidden window too, which gets the protection when it is next shown.
      main_window_stealth_flag().store(*enabled);
    }
    auto visible = settings->is_visible();
    if (!visible) return unexpected(visible.error());
    // A visible window answers with its real state, a hidden one with the remembered flag.
    if (*visible) return capture_protection_active(*settings);
    return main_window_stealth_flag().load();
  });
  if (!result) return unexpected(lib::window_error(result.error()));
  if (enabled) {
    // Stores the state the job answered with, not the requested value.
    if (auto stored = store_setting(app, kMainWindowStealthKey, *result ? "true" : "false"); !stored) {
      return unexpected(stored.error());
    }
  }
  return *result;
}

}  // namespace parlune::os
