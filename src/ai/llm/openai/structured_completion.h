// One non-streamed Chat Completions request whose answer must follow a strict
// JSON schema, read into the caller's result type (the practice room's
// FollowUp, Questions and PracticeFeedback). Each failure carries only its own
// fixed message, never a text of the HTTP layer or the JSON reader.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/llm/openai/chat_provider.h"
#include "records/codec.h"

namespace parlune::ai::llm {

inline constexpr std::size_t kMaxStructuredCompletionBytes = 1'048'576;

// The message text of the answer; the token cancels the exchange.
Result<std::string, ProviderError> structured_completion_text(const OpenAiChatProvider& provider,
                                                              const ChatRequest& request, const nlohmann::json& schema,
                                                              const rt::CancellationToken& token);

enum class StructuredFault {
  NoText,      // "Structured completion has no text"
  WrongShape,  // "Structured completion did not match the expected format"
};
ProviderError structured_completion_error(StructuredFault fault);

// The answer read into T. Bounded only by the HTTP client's total limit.
template <class T>
Result<T, ProviderError> structured_completion(const OpenAiChatProvider& provider, const ChatRequest& request,
                                               const nlohmann::json& schema,
                                               const rt::CancellationToken& token = rt::CancellationToken()) {
  auto text = structured_completion_text(provider, request, schema, token);
  if (!text) return unexpected(std::move(text.error()));
  auto value = records::from_json_text<T>(*text);
  if (!value) return unexpected(structured_completion_error(StructuredFault::WrongShape));
  return std::move(*value);
}

// What the callers use: only a text-only provider and a request without
// images are accepted; a fired token wins over a finished answer.
template <class T>
Result<T, ProviderError> structured_completion_task(const OpenAiChatProvider& provider, const ChatRequest& request,
                                                    const nlohmann::json& schema, const rt::CancellationToken& token) {
  if (!provider.text_only() || !request.images.empty()) {
    return unexpected(ProviderError::bad_response("Invalid structured completion request"));
  }
  if (token.is_cancelled()) return unexpected(ProviderError::cancelled());
  auto result = structured_completion<T>(provider, request, schema, token);
  if (token.is_cancelled()) return unexpected(ProviderError::cancelled());
  return result;
}

}  // namespace parlune::ai::llm
