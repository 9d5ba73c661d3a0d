// The 17 shortcut actions' default and suggested combinations, and the stored
// list read back at start. Nothing here touches the system, so the start path
// and its fuzz target share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/hotkey_binding_record.h"

namespace parlune::os {

inline constexpr std::string_view kHotkeyBindingsKey = "hotkey_bindings";

std::string_view default_combo(HotkeyAction action);
std::string_view suggested_alternative(HotkeyAction action);
HotkeyMap default_hotkey_bindings();
// The map as the stored and exchanged list, in action order.
std::vector<HotkeyBinding> binding_list(const HotkeyMap& map);

// The bindings in effect at start from the stored text (absent: the defaults).
// Stored shortcuts never stop the program from starting: a value that cannot be
// read, and an entry that is unknown, repeated, unparsable or whose shortcut
// another action holds, fall back to the action's default (blank when that is
// taken too), each with a warning. `write_back` is set when the repaired or
// migrated list must be stored again.
struct LoadedBindings {
  HotkeyMap map;
  bool write_back = false;
};
LoadedBindings load_stored_bindings(const std::optional<std::string>& stored);

}  // namespace parlune::os
