/*
 * Picks the text piece and the token counts out of one parsed stream event, accepting both the
 * Responses and the Chat Completions form. The lookup helpers answer a missing member and one of
 * the wrong type alike, with null or nullopt, so an event of unexpected shape yields nothing
 * instead of throwing. Both parsers are independent and keep no state, so one event can give text
 * and usage.
 */
#include "ai/llm/openai/stream_event.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace parlune::ai::llm {

namespace {

// The pointer leads into the given object and is valid only while that object lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const std::string* text_member(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// A non-negative integer member, saturated at the u32 maximum.
std::optional<std::uint32_t> count_member(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  std::uint64_t count = 0;
  if (value->is_number_unsigned()) {
    count = value->get<std::uint64_t>();
  } else if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    // Covers non-negative values stored as signed; negative numbers and fractions fall through to
    // nullopt.
    count = static_cast<std::uint64_t>(value->get<std::int64_t>());
  } else {
    return std::nullopt;
  }
  // Clamped before the cast, which would otherwise wrap: 4294967296 becomes 4294967295, not 0.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<ChatUsage> completions_usage(const nlohmann::json& usage) {
  const auto prompt = count_member(usage, "prompt_tokens");
  const auto completion = count_member(usage, "completion_tokens");
  // Half a report is dropped; a missing count is not taken as zero.
  if (!prompt || !completion) return std::nullopt;
  return ChatUsage{*prompt, 0, *completion};
}

std::optional<ChatUsage> responses_usage(const nlohmann::json& event) {
  const std::string* type = text_member(event, "type");
  // Only these closing events are searched for counts, and the failed and incomplete ones count
  // too.
  if (type == nullptr ||
      (*type != "response.completed" && *type != "response.incomplete" && *type != "response.failed")) {
    return std::nullopt;
  }
  const nlohmann::json* response = member(event, "response");
  const nlohmann::json* usage = response != nullptr ? member(*response, "usage") : nullptr;
  if (usage == nullptr) return std::nullopt;
  const auto input = count_member(*usage, "input_tokens");
  const auto output = count_member(*usage, "output_tokens");
  if (!input || !output) return std::nullopt;
  // The cached count is optional: without it the report still stands, with 0.
  std::uint32_t cached = 0;
  if (const nlohmann::json* details = member(*usage, "input_tokens_details")) {
    cached = count_member(*details, "cached_tokens").value_or(0);
  }
  return ChatUsage{*input, cached, *output};
}

}  // namespace

std::optional<std::string> parse_stream_delta(const nlohmann::json& event) {
  if (!event.is_object()) return std::nullopt;
  // Once the type matches, the other forms are not tried, even if the delta is missing or not a
  // string.
  if (const std::string* type = text_member(event, "type"); type != nullptr && *type == "response.output_text.delta") {
    const std::string* delta = text_member(event, "delta");
    return delta != nullptr ? std::optional<std::string>(*delta) : std::nullopt;
  }
  // The check for an empty array must come before front(), which is undefined on one.
  if (const nlohmann::json* choices = member(event, "choices");
      choices != nullptr && choices->is_array() && !choices->empty()) {
    if (const nlohmann::json* delta = member(choices->front(), "delta"); delta != nullptr && delta->is_object()) {
      if (const std::string* content = text_member(*delta, "content")) return *content;
    }
  }
  if (const std::string* output = text_member(event, "output_text")) return *output;
  return std::nullopt;
}

std::optional<ChatUsage> parse_stream_usage(const nlohmann::json& event) {
  if (!event.is_object()) return std::nullopt;
  const nlohmann::json* usage = member(event, "usage");
  if (usage == nullptr) {
    if (const nlohmann::json* groq = member(event, "x_groq"); groq != nullptr && groq->is_object()) {
      usage = member(*groq, "usage");
    }
  }
  // A top-level "usage" settles the matter even when it is null: it gives no report, and neither
  // "x_groq" nor the Responses form is tried.
  if (usage != nullptr) return completions_usage(*usage);
  return responses_usage(event);
}

}  // namespace parlune::ai::llm
