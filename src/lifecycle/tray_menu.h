// The notification-area icon and its five items: the main window, the overlay's
// visibility and click-through toggles, the overlay reset, and quit.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"
#include "lib/app_handle.h"
#include "lib/core_texts.h"
#include "platform/tray.h"

namespace parlune::lifecycle {

// The items and the whole tray in one interface language.
std::vector<platform::TrayMenuItem> tray_items(const lib::CoreTexts& texts);
platform::TraySpec tray_spec(const lib::CoreTexts& texts);

// Builds the tray; its failure text when the icon or menu cannot be made.
Result<void, std::string> build_tray(lib::AppHandle& app);

// On the UI thread; the overlay items hand their work to tasks.
void on_tray_menu_event(lib::AppHandle& app, std::string_view item_id);
void on_tray_icon_event(lib::AppHandle& app, const platform::TrayIconEvent& event);

}  // namespace parlune::lifecycle
