// The window-event handler of every window: no window closes on its own; a
// close hides the main window, lets the practice window go, asks the settings
// page about unsaved changes, or shuts the program down.
#pragma once

#include "lib/app_handle.h"
#include "platform/window_host.h"

namespace parlune::lifecycle {

// On the UI thread.
platform::CloseDecision on_window_event(lib::AppHandle& app, platform::Window& window,
                                        const platform::WindowEvent& event);

}  // namespace parlune::lifecycle
