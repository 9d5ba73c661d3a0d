// Bringing the main (settings) window forward: back on the taskbar, shown with
// its capture protection, focused. Each step is tried; errors are dropped.
#pragma once

#include "lib/app_handle.h"

namespace parlune::lifecycle {

// On the UI thread.
void show_main_window(lib::AppHandle& app);

}  // namespace parlune::lifecycle
