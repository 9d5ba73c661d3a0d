/*
 * Builds the starting context, setting its languages apart from the embedded configuration:
 * coding_language is Rust while the configuration's own codingLanguage stays Python.
 */
#include "assistant/default_answer_context.h"

#include "assistant/config_store.h"

namespace parlune::assistant {

ai::AnswerPromptContext default_answer_context() {
  ai::AnswerPromptContext context;
  context.config = default_assistant_config();
  context.translation_language = "English";
  context.answer_language = "English";
  context.coding_language = "Rust";
  context.word_ceiling = 110;
  return context;
}

}  // namespace parlune::assistant
