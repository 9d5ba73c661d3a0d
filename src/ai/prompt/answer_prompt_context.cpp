#include "ai/prompt/answer_prompt_context.h"

namespace parlune::ai {

using assistant::AssistantMode;

std::uint32_t word_ceiling(assistant::AnswerLength length) {
  switch (length) {
    case assistant::AnswerLength::concise: return 65;
    case assistant::AnswerLength::balanced: return 110;
    case assistant::AnswerLength::detailed: return 180;
  }
  return 110;
}

bool is_conversation_mode(AssistantMode mode) {
  switch (mode) {
    case AssistantMode::meeting:
    case AssistantMode::teleprompter:
    case AssistantMode::translate:
      return false;
    default:
      return true;
  }
}

}  // namespace parlune::ai
