// Native message dialogs.
#pragma once

#include <string_view>

namespace parlune::platform {

enum class MessageKind { Info, Warning, Error };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the dialog on the UI thread and returns once the user has closed it.
  virtual void show_message(MessageKind kind, std::string_view title, std::string_view text) = 0;
};

}  // namespace parlune::platform
