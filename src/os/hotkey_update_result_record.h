// What the pages are told after the shortcuts are read or changed: every
// binding, and each shortcut that could not be bound with the reason.
#pragma once

#include <string>
#include <vector>

#include "os/hotkey_binding_record.h"
#include "records/record.h"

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

}  // namespace parlune::os
