/*
 * Combines the system prompt, question prompt and token budget, each derived from the same
 * context, into one request whose model is left unset.
 */
#include "ai/prompt/answer_request.h"

#include "ai/prompt/answer_token_budget.h"
#include "ai/prompt/question_prompt.h"
#include "ai/prompt/system_prompt.h"

namespace parlune::ai {

ChatRequest build_answer_request(const AnswerPromptContext& context, std::string_view question,
                                 std::string_view data_after) {
  ChatRequest request;
  request.instructions = build_answer_system_prompt(context);
  // data_after lands behind the closing transcript tag exactly as passed.
  request.messages.push_back(ChatMessage{"user", build_question_prompt(context, question).append(data_after)});
  request.reasoning_effort = "low";
  request.max_output_tokens = answer_token_budget(context);
  return request;
}

}  // namespace parlune::ai
