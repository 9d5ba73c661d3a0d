// The live-session state object, registered last at set-up: the program's
// shutting-down flag, the target of session events and the overlay's shared
// window state (window mode, dock record, shortcut bindings), each behind its
// own lock. Lock order: dock before window mode; the window-mode lock is
// released before the event target's is taken.
#pragma once

#include <atomic>
#include <memory>

#include "lib/app_handle.h"
#include "lib/locked.h"
#include "os/hotkey_map.h"
#include "os/overlay_dock_record.h"
#include "os/window_mode.h"

namespace parlune::session {

struct AppSessionState {
  std::atomic<bool> shutting_down{false};
  lib::Locked<os::OverlayDock> overlay_dock;
  // The handle session events go out through: set-up fills it, attach_events replaces it.
  lib::Locked<std::weak_ptr<lib::AppHandle>> event_target;
  lib::Locked<os::WindowModeState> window_mode;
  lib::Locked<os::HotkeyMap> bindings;
};

// The event target's handle, or null when none is held.
std::shared_ptr<lib::AppHandle> event_target_of(AppSessionState& state);

}  // namespace parlune::session
