/*
 * Decides what a file drop, a close request or a destroyed window leads to. Drops on the settings
 * window are settled first, then practice work is stopped, and only close requests reach the close
 * rules below. Those rules run from the narrowest case to the general one, which ends in the close
 * guard and the shutdown.
 */
#include "lifecycle/window_events.h"

#include <spdlog/spdlog.h>

#include "lib/window_labels.h"
#include "lifecycle/shutdown.h"
#include "os/window.h"
#include "practice/practice_work.h"
#include "profile/cv_file_grant.h"

namespace parlune::lifecycle {
namespace {

using Kind = platform::WindowEvent::Kind;

// A missing window and a failed visibility query both count as hidden.
bool visible(platform::Window* window) {
  if (window == nullptr) return false;
  auto answer = window->is_visible();
  return answer && *answer;
}

}  // namespace

platform::CloseDecision on_window_event(lib::AppHandle& app, platform::Window& window,
                                        const platform::WindowEvent& event) {
  auto& windows = app.desktop().windows;
  const std::string label = window.label();
  if (label == lib::kSettingsLabel && event.kind == Kind::FileDrop) {
    if (auto grant = app.states().find<profile::CvFileGrant>()) profile::grant_dropped_file(*grant, event.paths);
    return platform::CloseDecision::Allow;
  }
  // No practice work outlives its window, whatever the close rules decide.
  if (label == lib::kPracticeLabel && (event.kind == Kind::CloseRequested || event.kind == Kind::Destroyed)) {
    // A practice window that is asked to close and then destroyed passes here twice, so
    // stop_practice has to bear a repeated call.
    if (auto work = app.states().find<practice::PracticeWork>()) practice::stop_practice(*work);
  }
  // The settings page drops its "room already open" refusal once the room is gone.
  if (label == lib::kPracticeLabel && event.kind == Kind::Destroyed) (void)app.emit("practice-closed", nullptr);
  if (event.kind != Kind::CloseRequested) return platform::CloseDecision::Allow;

  if (label == lib::kPracticeLabel) {
    // With no other window visible, the practice window is the last one on screen, and its close
    // falls through to the shutdown rule.
    for (const auto& other : windows.windows()) {
      if (other->label() != lib::kPracticeLabel && visible(other.get())) return platform::CloseDecision::Allow;
    }
  }

  const bool overlay_visible = visible(windows.window(lib::kOverlayLabel).get());
  const bool practice_visible = visible(windows.window(lib::kPracticeLabel).get());
  if (label == lib::kSettingsLabel && (overlay_visible || practice_visible)) {
    auto hidden = window.hide();
    // The taskbar entry goes only after the hide succeeded, so a window that stayed visible keeps
    // its entry.
    if (hidden) hidden = window.set_skip_taskbar(true);
    if (!hidden) spdlog::warn("Could not hide the main window error={}", hidden.error());
    return platform::CloseDecision::Prevent;
  }
  // Prevent is right in both outcomes: the guard keeps the window for its question, and the
  // cleanup task destroys the windows itself.
  if (!close_guard_holds(app)) begin_shutdown(app);
  return platform::CloseDecision::Prevent;
}

}  // namespace parlune::lifecycle
