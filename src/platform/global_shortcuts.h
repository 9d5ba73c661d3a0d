// System-wide keyboard shortcuts: registered combinations deliver both their
// press and their release to one handler, whichever program has the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"

namespace parlune::platform {

enum Modifier : std::uint32_t {
  kShift = 1u << 0,
  kControl = 1u << 1,
  kAlt = 1u << 2,
  kSuper = 1u << 3,
};

// One combination: modifier bits and one key named by its W3C code ("KeyS",
// "Space", "PageUp", "ArrowLeft", "BracketRight", "Equal", "Minus", "F5", ...).
struct Shortcut {
  std::uint32_t modifiers = 0;
  std::string key;
  bool operator==(const Shortcut&) const = default;
};

enum class ShortcutState { Pressed, Released };

using ShortcutHandler = std::function<void(const Shortcut&, ShortcutState)>;

class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  // Installed once, before any registration.
  virtual void set_handler(ShortcutHandler handler) = 0;
  // The system's refusal text when another program holds the combination.
  virtual Result<void, std::string> register_shortcut(const Shortcut& shortcut) = 0;
  virtual Result<void, std::string> unregister_shortcut(const Shortcut& shortcut) = 0;
  // Releases every combination this program holds.
  virtual Result<void, std::string> unregister_all() = 0;
  virtual bool is_registered(const Shortcut& shortcut) = 0;
};

}  // namespace parlune::platform
