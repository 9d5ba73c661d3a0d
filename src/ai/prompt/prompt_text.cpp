#include "ai/prompt/prompt_text.h"

#include "json/writer.h"
#include "lib/unicode_text.h"

namespace parlune::ai {

void append_escaped_prompt_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

std::string escape_prompt_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_prompt_text(out, text);
  return out;
}

std::string prompt_json(const nlohmann::json& value) {
  const std::string standard = json::write(value);
  std::string out;
  out.reserve(standard.size());
  for (const char c : standard) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
  return out;
}

std::string interviewer_transcript_block(std::string_view text) {
  std::string out = "<interviewer_transcript>\n";
  append_escaped_prompt_text(out, lib::trim_unicode_space(text));
  out += "\n</interviewer_transcript>";
  return out;
}

std::optional<std::string> extract_script_block(std::string_view answer) {
  constexpr std::string_view kOpen = "<script>";
  constexpr std::string_view kClose = "</script>";
  const auto open = answer.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const auto start = open + kOpen.size();
  const auto close = answer.find(kClose, start);
  if (close == std::string_view::npos) return std::nullopt;
  const auto script = lib::trim_unicode_space(answer.substr(start, close - start));
  if (script.empty()) return std::nullopt;
  return std::string(script);
}

}  // namespace parlune::ai
