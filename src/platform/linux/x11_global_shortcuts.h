// Global shortcuts on X11: each combination grabbed on the root window for
// every lock-key variant; presses and releases (auto-repeat detected, so a
// held key presses once) go to the handler on the UI thread.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/global_shortcuts.h"
#include "rt/ui_dispatch.h"

namespace parlune::platform::linux_desktop {

class X11GlobalShortcuts final : public GlobalShortcuts {
 public:
  explicit X11GlobalShortcuts(rt::UiDispatch& ui);
  ~X11GlobalShortcuts() override;

  void set_handler(ShortcutHandler handler) override;
  Result<void, std::string> register_shortcut(const Shortcut& shortcut) override;
  Result<void, std::string> unregister_shortcut(const Shortcut& shortcut) override;
  Result<void, std::string> unregister_all() override;
  bool is_registered(const Shortcut& shortcut) override;

  // The root window's key events, on the UI thread.
  void on_key(bool pressed, unsigned keycode, unsigned state);

 private:
  struct Grab {
    Shortcut shortcut;
    unsigned keycode = 0;
    unsigned modifiers = 0;
    bool down = false;
  };

  rt::UiDispatch& ui_;
  bool filter_installed_ = false;
  std::mutex mutex_;
  ShortcutHandler handler_;
  std::vector<Grab> grabs_;
};

}  // namespace parlune::platform::linux_desktop
