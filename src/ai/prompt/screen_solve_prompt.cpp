/*
 * Builds the prompt by filling both language slots of one fixed template, then adds the prose
 * punctuation block unrendered, so braces in that block stay as written.
 */
#include "ai/prompt/screen_solve_prompt.h"

#include "ai/prompt/answer_prompt_texts.h"
#include "ai/prompt/prompt_template.h"

namespace parlune::ai {

std::string append_prose_punctuation_rule(std::string_view coding_language, std::string_view explanation_language) {
  std::string out;
  render_prompt_template(out, prompt_texts::kScreenSolveTemplate,
                         {{"coding language", coding_language}, {"explanation language", explanation_language}});
  out += prompt_texts::kProsePunctuationBlock;
  return out;
}

}  // namespace parlune::ai
