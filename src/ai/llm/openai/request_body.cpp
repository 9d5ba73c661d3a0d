/*
 * Turns a ChatRequest into the JSON body of one of three request forms. The two streamed bodies
 * are written key by key straight to text, so their key order is the order of the calls here and a
 * new key must be put in its sorted place. The structured body is built as a nlohmann::json value,
 * which sorts the keys itself.
 */
#include "ai/llm/openai/request_body.h"

#include "json/writer.h"

namespace parlune::ai::llm {

namespace {

// Objects are written with their keys in ascending order, as nlohmann::json
// keeps them, so that every body reads the same whichever way it was made.
void write_message(json::Writer& out, const std::string& role, const std::string& content) {
  out.begin_object();
  out.key("content");
  out.string(content);
  out.key("role");
  out.string(role);
  out.end_object();
}

void write_image_parts(json::Writer& out, const std::string& content, const std::vector<std::string>& images) {
  out.begin_array();
  // An empty text gets no part of its own, so the array then holds images only.
  if (!content.empty()) {
    out.begin_object();
    out.key("text");
    out.string(content);
    out.key("type");
    out.string("input_text");
    out.end_object();
  }
  for (const auto& image : images) {
    out.begin_object();
    out.key("detail");
    out.string("high");
    out.key("image_url");
    out.string(image);
    out.key("type");
    out.string("input_image");
    out.end_object();
  }
  out.end_array();
}

void write_responses_input(json::Writer& out, const ChatRequest& request) {
  out.begin_array();
  // Images need a message to travel in; with no messages at all, a user message holding just the
  // images is made for them.
  if (request.messages.empty() && !request.images.empty()) {
    out.begin_object();
    out.key("content");
    write_image_parts(out, {}, request.images);
    out.key("role");
    out.string("user");
    out.end_object();
  }
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    const ChatMessage& message = request.messages[i];
    // Only the last message takes the images, and only if there are some. With three messages and
    // one image, indexes 0 and 1 are written with plain string content and index 2 with a parts
    // array.
    if (i + 1 < request.messages.size() || request.images.empty()) {
      write_message(out, message.role, message.content);
      continue;
    }
    out.begin_object();
    out.key("content");
    write_image_parts(out, message.content, request.images);
    out.key("role");
    out.string(message.role);
    out.end_object();
  }
  out.end_array();
}

nlohmann::json system_and_messages(const ChatRequest& request) {
  // The outer braces hold a single element, a list of two key-value pairs, which becomes an
  // object; the result is an array that starts with the system message.
  nlohmann::json messages = nlohmann::json::array({{{"role", "system"}, {"content", request.instructions}}});
  // The loop runs over a temporary array, so its messages can be moved out instead of copied.
  for (auto& message : chat_messages_json(request.messages)) messages.push_back(std::move(message));
  return messages;
}

}  // namespace

nlohmann::json chat_messages_json(const std::vector<ChatMessage>& messages) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& message : messages) array.push_back({{"role", message.role}, {"content", message.content}});
  return array;
}

std::string responses_body(const ChatRequest& request, const std::string& model) {
  json::Writer out;
  out.begin_object();
  out.key("input");
  write_responses_input(out, request);
  out.key("instructions");
  out.string(request.instructions);
  out.key("max_output_tokens");
  out.unsigned_integer(request.max_output_tokens);
  out.key("model");
  out.string(model);
  // Without an effort the whole "reasoning" object is left out, not written empty.
  if (request.reasoning_effort) {
    out.key("reasoning");
    out.begin_object();
    out.key("effort");
    out.string(*request.reasoning_effort);
    out.end_object();
  }
  out.key("store");
  out.boolean(false);
  out.key("stream");
  out.boolean(true);
  out.end_object();
  return out.take();
}

// Reads neither the images nor the reasoning effort of the request: the effort is fixed at "low",
// and AnswerReader refuses a text-only request with images before it gets here.
std::string chat_completions_body(const ChatRequest& request, const std::string& model) {
  json::Writer out;
  out.begin_object();
  out.key("max_completion_tokens");
  out.unsigned_integer(request.max_output_tokens);
  out.key("messages");
  out.begin_array();
  write_message(out, "system", request.instructions);
  for (const auto& message : request.messages) write_message(out, message.role, message.content);
  out.end_array();
  out.key("model");
  out.string(model);
  out.key("reasoning_effort");
  out.string("low");
  out.key("stream");
  out.boolean(true);
  // Asks for the token counts within the stream, where parse_stream_usage() picks them up.
  out.key("stream_options");
  out.begin_object();
  out.key("include_usage");
  out.boolean(true);
  out.end_object();
  out.end_object();
  return out.take();
}

// The model comes from the request itself, with no default put in for an empty name, unlike the
// streamed bodies, which are handed the model separately. A missing effort becomes "low".
nlohmann::json structured_completion_body(const ChatRequest& request, const nlohmann::json& schema) {
  return {
      {"model", request.model},
      {"messages", system_and_messages(request)},
      {"stream", false},
      {"max_completion_tokens", request.max_output_tokens},
      {"reasoning_effort", request.reasoning_effort.value_or("low")},
      {"response_format",
       {{"type", "json_schema"},
        {"json_schema", {{"name", "interview_practice"}, {"strict", true}, {"schema", schema}}}}},
  };
}

}  // namespace parlune::ai::llm
