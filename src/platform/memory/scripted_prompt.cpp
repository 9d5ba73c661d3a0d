/*
 * Logs each request before looking at the queue, so a question that ends as Cancelled is logged
 * too; one mutex guards queue and log.
 */
#include "platform/memory/scripted_prompt.h"

#include <utility>

namespace parlune::platform {

Result<std::string, PromptError> ScriptedPrompt::ask_secret(const SecretPromptRequest& request) {
  std::lock_guard lock(mutex_);
  asked_.push_back(request);
  if (answers_.empty()) return unexpected(PromptError{PromptError::Kind::Cancelled});
  // Taken out before the pop, which destroys the front element.
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedPrompt::queue_answers(std::vector<std::string> answers) {
  std::lock_guard lock(mutex_);
  for (auto& answer : answers) answers_.push_back(std::move(answer));
}

std::vector<SecretPromptRequest> ScriptedPrompt::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

}  // namespace parlune::platform
