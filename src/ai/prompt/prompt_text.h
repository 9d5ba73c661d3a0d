// Small text functions of the answer prompts: how outside material is escaped
// before it enters a prompt, and how the spoken script is read back from an answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace parlune::ai {

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;"; no entity is escaped twice.
std::string escape_prompt_text(std::string_view text);
void append_escaped_prompt_text(std::string& out, std::string_view text);

// Compact JSON of the value with "<", ">" and "&" inside its strings written as
// \u003c, \u003e and \u0026: outside material cannot open or close a prompt
// tag, and the JSON still decodes to the same texts. Keys in alphabetical order.
std::string prompt_json(const nlohmann::json& value);

// "<interviewer_transcript>\n" + the trimmed, escaped text + "\n</interviewer_transcript>".
std::string interviewer_transcript_block(std::string_view text);

// The trimmed text between the first "<script>" and the first "</script>" after
// it; nothing when a tag is missing or the script is empty.
std::optional<std::string> extract_script_block(std::string_view answer);

}  // namespace parlune::ai
