// A dialog of the operating system that asks the user for one secret text (an
// API key, an e-mail code), so that the text never passes through a page, an
// event or a log. Asking blocks until the user answers: run it on the pool for
// blocking work.
#pragma once

#include <string>

#include "base/result.h"

namespace parlune::platform {

struct SecretPromptRequest {
  std::string caption;
  std::string message;
  // The buttons, in the interface language; "_" marks an access key.
  std::string cancel_label;
  std::string ok_label;
};

struct PromptError {
  enum class Kind {
    Cancelled,  // the user closed the dialog without an answer
    Failed,     // the dialog could not be shown
  };
  Kind kind;
  std::string message{};  // for Failed: the platform's description
};

class NativePrompt {
 public:
  virtual ~NativePrompt() = default;
  // The text as typed, with a hidden-text entry.
  virtual Result<std::string, PromptError> ask_secret(const SecretPromptRequest& request) = 0;
};

}  // namespace parlune::platform
