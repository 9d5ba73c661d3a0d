// A native prompt answered from a queue that the test fills: each question takes
// the next answer; with the queue empty it answers as a cancelled dialog.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/native_prompt.h"

namespace parlune::platform {

class ScriptedPrompt final : public NativePrompt {
 public:
  Result<std::string, PromptError> ask_secret(const SecretPromptRequest& request) override;

  // Appends answers for the next questions, in order.
  void queue_answers(std::vector<std::string> answers);
  // Every request asked so far, oldest first.
  std::vector<SecretPromptRequest> asked() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> answers_;
  std::vector<SecretPromptRequest> asked_;
};

}  // namespace parlune::platform
