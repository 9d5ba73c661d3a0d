// Global shortcuts in memory: registrations are recorded, combinations can be
// marked as held by another program, and presses raised as the user would.
#pragma once

#include <mutex>
#include <vector>

#include "platform/global_shortcuts.h"

namespace parlune::platform::memory {

class MemoryGlobalShortcuts final : public GlobalShortcuts {
 public:
  void set_handler(ShortcutHandler handler) override;
  Result<void, std::string> register_shortcut(const Shortcut& shortcut) override;
  Result<void, std::string> unregister_shortcut(const Shortcut& shortcut) override;
  Result<void, std::string> unregister_all() override;
  bool is_registered(const Shortcut& shortcut) override;

  // Registrations of this combination are refused as the system would.
  void hold_elsewhere(const Shortcut& shortcut);
  std::vector<Shortcut> registered() const;
  // Delivers an event when the combination is registered; false otherwise.
  bool fire(const Shortcut& shortcut, ShortcutState state);

 private:
  mutable std::mutex mutex_;
  ShortcutHandler handler_;
  std::vector<Shortcut> registered_;
  std::vector<Shortcut> held_elsewhere_;
};

}  // namespace parlune::platform::memory
