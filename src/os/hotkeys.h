// Rebinding the 17 shortcut actions, their registration with the system, and
// the bodies of the two shortcut commands.
#pragma once

#include <string>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "os/hotkey_binding_record.h"
#include "os/hotkey_update_result_record.h"
#include "platform/global_shortcuts.h"

namespace parlune::os {

// Sets the action's combination in the map after checking that it parses and
// that no other action holds the same shortcut. Registers nothing.
Result<void, std::string> rebind_hotkey(HotkeyMap& map, HotkeyAction action, const std::string& combo);

// Registers every binding with the system; parse errors and refusals become conflicts.
HotkeyUpdateResult register_hotkey_bindings(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map);
// Every binding whose shortcut is not registered is listed as a conflict.
HotkeyUpdateResult binding_status(platform::GlobalShortcuts& shortcuts, const HotkeyMap& map);

Result<HotkeyUpdateResult, lib::AppError> hotkeys_get(lib::AppHandle& app, app_session::AppSessionState& state);
Result<HotkeyUpdateResult, lib::AppError> hotkeys_set(lib::AppHandle& app, app_session::AppSessionState& state,
                                                      HotkeyAction action, const std::string& combo);

}  // namespace parlune::os
