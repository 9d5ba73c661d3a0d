/*
 * Finds the settings window by its label and does nothing while there is none, as before set-up
 * creates it.
 */
#include "lifecycle/main_window.h"

#include "lib/window_labels.h"
#include "os/window.h"

namespace parlune::lifecycle {

void show_main_window(lib::AppHandle& app) {
  auto settings = app.desktop().windows.window(lib::kSettingsLabel);
  if (!settings) return;
  (void)settings->set_skip_taskbar(false);
  os::show_window_protected(app, *settings);
  (void)settings->focus();
}

}  // namespace parlune::lifecycle
