// The program's tray menu as a status-notifier host reads it: over the session
// bus, through the dbusmenu interface the indicator exports. gdbus does the
// calls, so the reading shares no code with the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parlune::test {

struct TrayMenuItem {
  std::string id;  // the dbusmenu item id
  std::string label;
};

struct TrayMenu {
  std::string bus_name;  // the unique name that exports it
  std::vector<TrayMenuItem> items;
};

// The menu the program exports, or nothing while no bus client exports one.
std::optional<TrayMenu> read_tray_menu();

// Clicks the item with this label, as a host would when the user chooses it.
bool click_tray_item(const std::string& label);

}  // namespace parlune::test
