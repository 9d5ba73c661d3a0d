/*
 * Builds the notification-area icon and routes its menu choices and clicks to the rest of the
 * program. The ids listed in tray_items come back as strings in on_tray_menu_event, so an id has
 * to change in both places. The handlers hold the app weakly and do nothing once it is gone. Quit
 * and the main window are served on the calling thread, while the overlay items run as pool tasks.
 */
#include "lifecycle/tray_menu.h"

#include <memory>

#include "lib/app_icon.h"
#include "lib/core_texts.h"
#include "lifecycle/main_window.h"
#include "lifecycle/shutdown.h"
#include "os/overlay_dock.h"
#include "os/shortcut_actions.h"
#include "rt/task_pool.h"

namespace parlune::lifecycle {

std::vector<platform::TrayMenuItem> tray_items(const lib::CoreTexts& texts) {
  return {
      {"settings", texts.tray_open_main_window},
      {"toggle_overlay", texts.tray_toggle_overlay},
      {"reset_overlay", texts.tray_reset_overlay},
      {"toggle_ghost", texts.tray_toggle_ghost},
      {"quit", texts.tray_quit},
  };
}

platform::TraySpec tray_spec(const lib::CoreTexts& texts) {
  return platform::TraySpec{lib::app_icon(32), texts.tray_tooltip, tray_items(texts)};
}

Result<void, std::string> build_tray(lib::AppHandle& app) {
  // Weak, so that the handlers the tray stores do not keep the app alive.
  std::weak_ptr<lib::AppHandle> weak = app.shared_from_this();
  return app.desktop().tray.create(tray_spec(lib::core_texts(app)),
                                   platform::TrayHandlers{[weak](std::string_view id) {
                                                            if (auto app = weak.lock()) on_tray_menu_event(*app, id);
                                                          },
                                                          [weak](const platform::TrayIconEvent& event) {
                                                            if (auto app = weak.lock()) on_tray_icon_event(*app, event);
                                                          }});
}

void on_tray_menu_event(lib::AppHandle& app, std::string_view item_id) {
  // The tasks below can outlive this call, so they capture an owning pointer instead of the
  // reference.
  auto handle = app.shared_from_this();
  if (item_id == "quit") {
    begin_shutdown(app);
  } else if (item_id == "settings") {
    show_main_window(app);
  } else if (item_id == "toggle_overlay") {
    rt::spawn([handle] { os::handle_global_shortcut(*handle, os::OverlayToggle::Visibility); });
  } else if (item_id == "toggle_ghost") {
    rt::spawn([handle] { os::handle_global_shortcut(*handle, os::OverlayToggle::ClickThrough); });
  } else if (item_id == "reset_overlay") {
    rt::spawn([handle] {
      // The session state is looked up when the task runs; without it the reset is skipped.
      if (auto state = handle->states().find<app_session::AppSessionState>())
        (void)os::reset_overlay_layout(*handle, *state);
    });
  }
}

void on_tray_icon_event(lib::AppHandle& app, const platform::TrayIconEvent& event) {
  using Event = platform::TrayIconEvent;
  // Press and release carry different button states; acting on the release alone opens the window
  // once per click.
  if (event.kind == Event::Kind::Click && event.button == Event::Button::Left &&
      event.state == Event::ButtonState::Up) {
    show_main_window(app);
  }
}

}  // namespace parlune::lifecycle
