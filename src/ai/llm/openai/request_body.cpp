#include "ai/llm/openai/request_body.h"

namespace parlune::ai::llm {

namespace {

nlohmann::json image_parts(const std::string& content, const std::vector<std::string>& images) {
  nlohmann::json parts = nlohmann::json::array();
  if (!content.empty()) parts.push_back({{"type", "input_text"}, {"text", content}});
  for (const auto& image : images) parts.push_back({{"type", "input_image"}, {"image_url", image}, {"detail", "high"}});
  return parts;
}

nlohmann::json responses_input(const ChatRequest& request) {
  nlohmann::json input = nlohmann::json::array();
  if (request.messages.empty()) {
    if (!request.images.empty()) input.push_back({{"role", "user"}, {"content", image_parts({}, request.images)}});
    return input;
  }
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    const ChatMessage& message = request.messages[i];
    const bool carries_images = i + 1 == request.messages.size() && !request.images.empty();
    input.push_back({{"role", message.role},
                     {"content", carries_images ? image_parts(message.content, request.images)
                                                : nlohmann::json(message.content)}});
  }
  return input;
}

nlohmann::json system_and_messages(const ChatRequest& request) {
  nlohmann::json messages = nlohmann::json::array({{{"role", "system"}, {"content", request.instructions}}});
  for (auto& message : chat_messages_json(request.messages)) messages.push_back(std::move(message));
  return messages;
}

}  // namespace

nlohmann::json chat_messages_json(const std::vector<ChatMessage>& messages) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& message : messages) array.push_back({{"role", message.role}, {"content", message.content}});
  return array;
}

nlohmann::json responses_body(const ChatRequest& request, const std::string& model) {
  nlohmann::json body = {
      {"model", model},
      {"input", responses_input(request)},
      {"instructions", request.instructions},
      {"stream", true},
      {"max_output_tokens", request.max_output_tokens},
      {"store", false},
  };
  if (request.reasoning_effort) body["reasoning"] = {{"effort", *request.reasoning_effort}};
  return body;
}

nlohmann::json chat_completions_body(const ChatRequest& request, const std::string& model) {
  return {
      {"model", model},
      {"messages", system_and_messages(request)},
      {"stream", true},
      {"stream_options", {{"include_usage", true}}},
      {"max_completion_tokens", request.max_output_tokens},
      {"reasoning_effort", "low"},
  };
}

nlohmann::json structured_completion_body(const ChatRequest& request, const nlohmann::json& schema) {
  return {
      {"model", request.model},
      {"messages", system_and_messages(request)},
      {"stream", false},
      {"max_completion_tokens", request.max_output_tokens},
      {"reasoning_effort", request.reasoning_effort.value_or("low")},
      {"response_format",
       {{"type", "json_schema"}, {"json_schema", {{"name", "interview_practice"}, {"strict", true}, {"schema", schema}}}}},
  };
}

}  // namespace parlune::ai::llm
