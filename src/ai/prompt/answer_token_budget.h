// The most output tokens an answer request may use, by mode and answer length;
// translations add their own share.
#pragma once

#include <cstdint>

#include "ai/prompt/answer_prompt_context.h"

namespace parlune::ai {

std::uint16_t answer_token_budget(const AnswerPromptContext& context);

}  // namespace parlune::ai
