// The neutral answer prompt context that session start and the regeneration of
// stored answers begin from, before they fill in what they know.
#pragma once

#include "ai/prompt/answer_prompt_context.h"

namespace parlune::assistant {

ai::AnswerPromptContext default_answer_context();

}  // namespace parlune::assistant
