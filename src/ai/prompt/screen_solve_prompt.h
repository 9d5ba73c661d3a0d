// The system prompt of a screen-solve request: one fenced solution in the
// coding language, explained in the explanation language.
#pragma once

#include <string>
#include <string_view>

namespace parlune::ai {

std::string append_prose_punctuation_rule(std::string_view coding_language, std::string_view explanation_language);

}  // namespace parlune::ai
