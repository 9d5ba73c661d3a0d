// Native message dialogs on GTK.
#pragma once

#include "platform/dialogs.h"
#include "rt/ui_dispatch.h"

namespace parlune::platform::linux_desktop {

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(rt::UiDispatch& ui) : ui_(ui) {}
  void show_message(MessageKind kind, std::string_view title, std::string_view text) override;

 private:
  rt::UiDispatch& ui_;
};

}  // namespace parlune::platform::linux_desktop
