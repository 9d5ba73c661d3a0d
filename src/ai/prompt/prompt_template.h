// Fills the {name} slots of a fixed prompt text in one pass: inserted values are
// never scanned again, so a value holding braces stays as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace parlune::ai {

struct TemplateValue {
  std::string_view name;
  std::string_view value;
};

// Appends the template with each {name} replaced by its value; a slot without a
// value is left as written.
void render_prompt_template(std::string& out, std::string_view text, std::initializer_list<TemplateValue> values);

}  // namespace parlune::ai
