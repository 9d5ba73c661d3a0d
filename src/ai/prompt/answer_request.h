// The one form of an answer request, shared by the live session and the AI
// update of a stored session: the system prompt of the context, the question
// prompt as the one user message, reasoning "low" and the context's token budget.
#pragma once

#include <string>
#include <string_view>

#include "ai/prompt/answer_prompt_context.h"
#include "ai/traits/chat_provider.h"

namespace parlune::ai {

// `data_after` follows the question prompt in the user message (the live
// session's steering, already escaped as data); the caller sets the model.
ChatRequest build_answer_request(const AnswerPromptContext& context, std::string_view question,
                                 std::string_view data_after = {});

}  // namespace parlune::ai
