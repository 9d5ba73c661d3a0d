/*
 * Fills the parts of an answer prompt's context that come from the configuration and the profile,
 * and sorts the modes by the kind of prompt they need.
 */
#include "ai/prompt/answer_prompt_context.h"

namespace parlune::ai {

using assistant::AssistantMode;

std::uint32_t word_ceiling(assistant::AnswerLength length) {
  switch (length) {
    case assistant::AnswerLength::concise: return 65;
    case assistant::AnswerLength::balanced: return 110;
    case assistant::AnswerLength::detailed: return 180;
  }
  // Reached only by a value outside the enum; it gets the balanced ceiling.
  return 110;
}

// Leaves plan_context, reference_documents, history and memory as they were, so a refill during a
// session keeps them.
void fill_answer_context(AnswerPromptContext& context, const assistant::AssistantConfig& config,
                         const profile::Profile& profile) {
  context.candidate_name = profile.name;
  context.job_title = profile.jobTitle;
  context.resume = profile.resumeDigest;
  context.job_description = profile.jobDescription;
  context.notes = profile.notes;
  context.custom_instructions = profile.customInstructions;
  context.translation_language = config.translationLanguage;
  context.answer_language = config.answerLanguage;
  context.coding_language = config.codingLanguage;
  context.word_ceiling = word_ceiling(config.answerLength);
  context.config = config;
}

bool is_conversation_mode(AssistantMode mode) {
  switch (mode) {
    case AssistantMode::meeting:
    case AssistantMode::teleprompter:
    case AssistantMode::translate: return false;
    // A mode added later counts as a conversation unless it is listed above.
    default: return true;
  }
}

}  // namespace parlune::ai
