// The system prompt of an answer request: which role the model plays in the
// session's mode, which tagged sections it returns, how long and in which
// languages it writes, and which material is data rather than instruction.
#pragma once

#include <string>
#include <string_view>

#include "ai/prompt/answer_prompt_context.h"

namespace parlune::ai {

std::string build_answer_system_prompt(const AnswerPromptContext& context);

// The first block of the modes sales, client, presentation, support and casual:
// the mode's role and rule, then the profile as tag-safe JSON.
std::string answer_prompt_header(const AnswerPromptContext& context, std::string_view mode_label,
                                 std::string_view mode_rule);

}  // namespace parlune::ai
