/*
 * Escapes text and JSON for use between prompt tags, and cuts the script out of an answer. Both
 * escapers copy runs of ordinary characters whole and replace only the special ones, in a single
 * pass over the input.
 */
#include "ai/prompt/prompt_text.h"

#include "base/unicode_text.h"
#include "json/writer.h"

namespace parlune::ai {

// Appends to out without clearing it: "a<b" adds "a&lt;b". Inserted entities are not read again,
// but input that already holds "&lt;" becomes "&amp;lt;", so escape a text only once.
void append_escaped_prompt_text(std::string& out, std::string_view text) {
  const auto special = [](char c) { return c == '&' || c == '<' || c == '>'; };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t run = pos;
    while (run < text.size() && !special(text[run])) ++run;
    out.append(text, pos, run - pos);
    if (run == text.size()) return;
    out += text[run] == '&' ? "&amp;" : text[run] == '<' ? "&lt;" : "&gt;";
    pos = run + 1;
  }
}

std::string escape_prompt_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_prompt_text(out, text);
  return out;
}

std::string prompt_json(const nlohmann::json& value) {
  // In compact JSON these characters occur only inside strings.
  const std::string standard = json::write(value);
  const auto special = [](char c) { return c == '&' || c == '<' || c == '>'; };
  std::string out;
  out.reserve(standard.size() + 64);
  std::size_t pos = 0;
  while (pos < standard.size()) {
    std::size_t run = pos;
    while (run < standard.size() && !special(standard[run])) ++run;
    out.append(standard, pos, run - pos);
    if (run == standard.size()) break;
    out += standard[run] == '&' ? "\\u0026" : standard[run] == '<' ? "\\u003c" : "\\u003e";
    pos = run + 1;
  }
  return out;
}

std::string interviewer_transcript_block(std::string_view text) {
  std::string out = "<interviewer_transcript>\n";
  append_escaped_prompt_text(out, base::trim_unicode_space(text));
  out += "\n</interviewer_transcript>";
  return out;
}

std::optional<std::string> extract_script_block(std::string_view answer) {
  constexpr std::string_view kOpen = "<script>";
  constexpr std::string_view kClose = "</script>";
  const auto open = answer.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const auto start = open + kOpen.size();
  // Searching from the end of the opening tag skips a stray closing tag before it.
  const auto close = answer.find(kClose, start);
  if (close == std::string_view::npos) return std::nullopt;
  const auto script = base::trim_unicode_space(answer.substr(start, close - start));
  // A block of only whitespace is trimmed to nothing and counts as no script.
  if (script.empty()) return std::nullopt;
  return std::string(script);
}

}  // namespace parlune::ai
