/*
 * Registrations live in one list and combinations taken by others in a second, both searched
 * linearly under one mutex. Registering consults both lists, while firing consults only the first
 * and then passes the event to the single handler shared by all shortcuts.
 */
#include "platform/memory/global_shortcuts.h"

#include <algorithm>

namespace parlune::platform::memory {

void MemoryGlobalShortcuts::set_handler(ShortcutHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

Result<void, std::string> MemoryGlobalShortcuts::register_shortcut(const Shortcut& shortcut) {
  std::lock_guard lock(mutex_);
  // This check comes first, so a combination found in both lists is reported as held by another
  // program.
  if (std::find(held_elsewhere_.begin(), held_elsewhere_.end(), shortcut) != held_elsewhere_.end()) {
    return unexpected(std::string("the combination is held by another program"));
  }
  if (std::find(registered_.begin(), registered_.end(), shortcut) != registered_.end()) {
    return unexpected(std::string("the combination is registered already"));
  }
  // Reached only when the combination is not yet listed, so the list has no duplicates and
  // unregistering can stop after erasing one element.
  registered_.push_back(shortcut);
  return {};
}

Result<void, std::string> MemoryGlobalShortcuts::unregister_shortcut(const Shortcut& shortcut) {
  std::lock_guard lock(mutex_);
  auto it = std::find(registered_.begin(), registered_.end(), shortcut);
  if (it == registered_.end()) return unexpected(std::string("the combination is not registered"));
  registered_.erase(it);
  return {};
}

Result<void, std::string> MemoryGlobalShortcuts::unregister_all() {
  std::lock_guard lock(mutex_);
  // The handler and the combinations held elsewhere are kept.
  registered_.clear();
  return {};
}

bool MemoryGlobalShortcuts::is_registered(const Shortcut& shortcut) {
  std::lock_guard lock(mutex_);
  return std::find(registered_.begin(), registered_.end(), shortcut) != registered_.end();
}

void MemoryGlobalShortcuts::hold_elsewhere(const Shortcut& shortcut) {
  std::lock_guard lock(mutex_);
  // An existing registration of the same combination is left alone and still fires; only later
  // attempts to register are refused.
  held_elsewhere_.push_back(shortcut);
}

std::vector<Shortcut> MemoryGlobalShortcuts::registered() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

bool MemoryGlobalShortcuts::fire(const Shortcut& shortcut, ShortcutState state) {
  ShortcutHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (std::find(registered_.begin(), registered_.end(), shortcut) == registered_.end()) return false;
    // The handler is copied so that it runs unlocked and may register or unregister shortcuts
    // itself.
    handler = handler_;
  }
  if (handler) handler(shortcut, state);
  return true;
}

}  // namespace parlune::platform::memory
