// What one parsed event of an answer stream carries: a text delta (Responses or
// Chat Completions form) and token usage. The managed service's stream uses the
// same events.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/traits/chat_provider.h"

namespace parlune::ai::llm {

// The text of a "response.output_text.delta" event, of the first choice's
// delta, or of an "output_text" member; nothing otherwise.
std::optional<std::string> parse_stream_delta(const nlohmann::json& event);

// Chat Completions usage ("usage", else "x_groq.usage"), or, when the event has
// neither, the usage of a finished, failed or incomplete response.
std::optional<ChatUsage> parse_stream_usage(const nlohmann::json& event);

}  // namespace parlune::ai::llm
