// The records exchanged with the pages about the 17 shortcut actions,
// rebinding, registration with the system, and the two commands.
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

}  // namespace parlune::os
