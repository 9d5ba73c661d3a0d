// The native secret prompt on Linux: a modal GTK dialog with a hidden-text
// entry, shown on the UI thread while the asking thread waits.
#pragma once

#include "platform/native_prompt.h"
#include "rt/ui_dispatch.h"

namespace parlune::platform {

class GtkSecretPrompt final : public NativePrompt {
 public:
  explicit GtkSecretPrompt(rt::UiDispatch& ui) : ui_(ui) {}
  Result<std::string, PromptError> ask_secret(const SecretPromptRequest& request) override;

 private:
  rt::UiDispatch& ui_;
};

}  // namespace parlune::platform
