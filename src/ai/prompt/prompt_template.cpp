/*
 * Copies the template piece by piece, looking up each slot's name in the given values and resuming
 * after its closing brace.
 */
#include "ai/prompt/prompt_template.h"

namespace parlune::ai {

void render_prompt_template(std::string& out, std::string_view text, std::initializer_list<TemplateValue> values) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // Without a complete slot ahead, the remaining text is appended unchanged after the loop.
    if (close == std::string_view::npos) break;
    out.append(text, pos, open - pos);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const TemplateValue* found = nullptr;
    for (const TemplateValue& value : values) {
      // The scan doesn't stop at a match, so the last of duplicate names wins.
      if (value.name == name) found = &value;
    }
    if (found != nullptr) {
      out += found->value;
    } else {
      out.append(text, open, close - open + 1);
    }
    pos = close + 1;
  }
  out.append(text, pos);
}

}  // namespace parlune::ai
