// The 17 shortcut actions with their default and suggested combinations, the
// records exchanged with the pages, rebinding, registration with the system,
// the two commands, and the stored list read at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "base/result.h"
#include "os/hotkey_binding.h"
#include "os/hotkey_map.h"
#include "platform/global_shortcuts.h"
#include "records/record.h"
#include "ipc/app_session_state.h"

namespace parlune::os {

struct HotkeyConflict {
  HotkeyAction action = HotkeyAction::forceAnswer;
  std::string requestedCombo;
  std::string errorMessage;
  std::string suggestedAlternative;
  bool operator==(const HotkeyConflict&) const = default;
};
PARLUNE_RECORD(HotkeyConflict, action, requestedCombo, errorMessage, suggestedAlternative)

struct HotkeyUpdateResult {
  bool success = true;
  std::vector<HotkeyConflict> conflicts;
  std::vector<HotkeyBinding> bindings;
};
PARLUNE_RECORD(HotkeyUpdateResult, success, conflicts, bindings)

inline constexpr std::string_view kHotkeyBindingsKey = "hotkey_bindings";

std::string_view default_combo(HotkeyAction action);
std::string_view suggested_alternative(HotkeyAction action);
HotkeyMap default_hotkey_bindings();
// The map as the stored and exchanged list, in action order.
std::vector<HotkeyBinding> binding_list(const HotkeyMap& map);

// Sets the action's combination in the map after checking that it parses and
// that no other action holds the same shortcut. Registers nothing.
Result<void, std::string> rebind_hotkey(HotkeyMap& map, HotkeyAction action, const std::string& combo);

// Registers every binding with the system; parse errors and refusals become conflicts.
HotkeyUpdateResult register_hotkey_bindings(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map);
// Every binding whose shortcut is not registered is listed as a conflict.
HotkeyUpdateResult binding_status(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map);

Result<HotkeyUpdateResult, lib::AppError> hotkeys_get(lib::AppHandle& app, ipc::AppSessionState& state);
Result<HotkeyUpdateResult, lib::AppError> hotkeys_set(lib::AppHandle& app, ipc::AppSessionState& state,
                                                      HotkeyAction action, const std::string& combo);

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
