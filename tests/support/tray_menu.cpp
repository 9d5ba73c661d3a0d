/*
 * Finds the menu without knowing its owner: it lists the names on the session bus and asks each
 * unique one for the layout at a fixed object path. The first that yields labelled items wins.
 * Clicking reads the menu afresh, so the item id and bus name are current.
 */
#include "support/tray_menu.h"

#include <regex>

#include "support/process.h"

namespace parlune::test {
namespace {

constexpr const char* kMenuPath = "/org/ayatana/NotificationItem/com_mirtoai_desktop/Menu";

}  // namespace

std::optional<TrayMenu> read_tray_menu() {
  auto names = program_output({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                               "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"});
  if (!names) return std::nullopt;
  const std::regex unique("':1\\.[0-9]+'");
  // Each item of the layout: (id, {..., 'label': <'text'>, ...}, [children]).
  const std::regex item("\\(([0-9]+), \\{[^}]*'label': <'([^']*)'>");
  for (auto it = std::sregex_iterator(names->begin(), names->end(), unique); it != std::sregex_iterator(); ++it) {
    // Strips the quotes the pattern matched: "':1.42'" becomes ":1.42".
    const std::string name = it->str().substr(1, it->str().size() - 2);
    // Asks for the root item 0, with depth -1 for the whole tree and an empty list for all
    // properties. The "--" keeps gdbus from reading -1 as an option.
    auto layout = program_output({"gdbus", "call", "--session", "--dest", name, "--object-path", kMenuPath, "--method",
                                  "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]"});
    if (!layout) continue;
    TrayMenu menu{name, {}};
    for (auto found = std::sregex_iterator(layout->begin(), layout->end(), item); found != std::sregex_iterator();
         ++found) {
      // From "(3, {'label': <'Quit'>" this takes id 3 and label Quit. The pattern cannot cross a
      // closing brace, so an unlabelled item does not borrow its child's label.
      menu.items.push_back({(*found)[1].str(), (*found)[2].str()});
    }
    if (!menu.items.empty()) return menu;
  }
  return std::nullopt;
}

bool click_tray_item(const std::string& label) {
  const auto menu = read_tray_menu();
  if (!menu) return false;
  for (const auto& item : menu->items) {
    if (item.label != label) continue;
    return run_program({"gdbus", "call", "--session", "--dest", menu->bus_name, "--object-path", kMenuPath, "--method",
                        "com.canonical.dbusmenu.Event", "--", item.id, "clicked", "<0>", "0"});
  }
  return false;
}

}  // namespace parlune::test
