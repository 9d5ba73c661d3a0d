// One global shortcut: the action, the combination now bound and the factory
// combination, and the live map of them all. The list is kept under the settings
// key hotkey_bindings.
#pragma once

#include <map>
#include <string>

#include "records/record.h"

namespace parlune::os {

enum class HotkeyAction {
  forceAnswer,
  screenSolve,
  cancelGeneration,
  regenerate,
  toggleGhost,
  temporaryInteractive,
  toggleHidden,
  scrollUp,
  scrollDown,
  moveUp,
  moveDown,
  moveLeft,
  moveRight,
  increaseOpacity,
  decreaseOpacity,
  increaseTextSize,
  decreaseTextSize,
};
PARLUNE_ENUM(HotkeyAction, forceAnswer, screenSolve, cancelGeneration, regenerate, toggleGhost, temporaryInteractive,
             toggleHidden, scrollUp, scrollDown, moveUp, moveDown, moveLeft, moveRight, increaseOpacity,
             decreaseOpacity, increaseTextSize, decreaseTextSize)

struct HotkeyBinding {
  HotkeyAction action = HotkeyAction::forceAnswer;
  std::string combo;
  std::string defaultCombo;

  bool operator==(const HotkeyBinding&) const = default;
};
PARLUNE_RECORD(HotkeyBinding, action, combo, defaultCombo)

// The live shortcut bindings: every hotkey action with its combination text.
using HotkeyMap = std::map<HotkeyAction, std::string>;

}  // namespace parlune::os
