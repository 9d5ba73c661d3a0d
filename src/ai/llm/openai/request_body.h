// The JSON bodies of answer requests: the Responses form (OpenAI, images
// allowed) and the Chat Completions form (text only), streamed or with a JSON
// schema. Every object is written with its keys in ascending order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/traits/chat_provider.h"

namespace parlune::ai::llm {

// [{"content": …, "role": …}, …] in the given order.
nlohmann::json chat_messages_json(const std::vector<ChatMessage>& messages);

// The streamed Responses body's text; the images go with the last message.
std::string responses_body(const ChatRequest& request, const std::string& model);

// The streamed Chat Completions body's text; the instructions become the system message.
std::string chat_completions_body(const ChatRequest& request, const std::string& model);

// The non-streamed Chat Completions body whose answer must follow `schema`.
nlohmann::json structured_completion_body(const ChatRequest& request, const nlohmann::json& schema);

}  // namespace parlune::ai::llm
