// The notification-area icon with its menu, tooltip and icon events.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/icon.h"

namespace parlune::platform {

struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct TraySpec {
  Icon icon;
  std::string tooltip;
  std::vector<TrayMenuItem> items;  // in menu order
};

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class ButtonState { Up, Down };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  ButtonState state = ButtonState::Up;
};

struct TrayHandlers {
  std::function<void(std::string_view item_id)> on_menu;  // on the UI thread
  std::function<void(const TrayIconEvent&)> on_icon;      // on the UI thread
};

class Tray {
 public:
  virtual ~Tray() = default;
  // One icon for the whole run; a failure text when the menu or icon cannot be made.
  virtual Result<void, std::string> create(const TraySpec& spec, TrayHandlers handlers) = 0;
  // New texts for the items of the menu, matched by id (a new interface
  // language); nothing happens before create.
  virtual void relabel(const std::vector<TrayMenuItem>& items) = 0;
};

}  // namespace parlune::platform
