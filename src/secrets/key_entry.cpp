/*
 * Shows a native secret dialog on the blocking pool and maps its outcome to an application error.
 * Dismissal by the user and a failure to show the dialog stay separate results.
 */
#include "secrets/key_entry.h"

#include <spdlog/spdlog.h>

#include "lib/error_conversions.h"
#include "rt/task_pool.h"

namespace parlune::secrets {
namespace {

platform::SecretPromptRequest key_request(ProviderId provider, const lib::CoreTexts& texts) {
  // Both the caption and the message put this name directly after their lead text, so any space
  // between them must come from the texts.
  const std::string name(provider_reading_name(provider));
  return {.caption = texts.key_caption_lead + name,
          .message = texts.key_message_lead + name + texts.key_message_tail,
          .cancel_label = texts.dialog_cancel,
          .ok_label = texts.dialog_ok};
}

}  // namespace

Result<std::string, lib::AppError> prompt_api_key(platform::NativePrompt& prompt, ProviderId provider,
                                                  const lib::CoreTexts& texts) {
  using platform::PromptError;
  auto answer = rt::try_run_blocking([&] {
                  return prompt.ask_secret(key_request(provider, texts));
                }).value_or(unexpected(PromptError{PromptError::Kind::Failed, "worker failed"}));
  if (answer) return std::move(*answer);
  // Cancelling is a normal choice, so it returns without the warning logged for real failures.
  if (answer.error().kind == PromptError::Kind::Cancelled) {
    return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
  }
  spdlog::warn("API key dialog could not be shown: {}", answer.error().message);
  return unexpected(lib::internal_error());
}

}  // namespace parlune::secrets
