/*
 * Picks a base budget from the mode, or from the answer length where the mode has none of its own,
 * and adds a fixed share for translations.
 */
#include "ai/prompt/answer_token_budget.h"

namespace parlune::ai {

using assistant::AnswerLength;
using assistant::AssistantMode;

namespace {

constexpr std::uint16_t kTranslationTokens = 650;

std::uint16_t base_budget(AssistantMode mode, AnswerLength length) {
  if (mode == AssistantMode::meeting) return 1800;
  if (mode == AssistantMode::technical) return 1500;
  switch (length) {
    case AnswerLength::concise: return 420;
    case AnswerLength::balanced: return 650;
    case AnswerLength::detailed: return 950;
  }
  return 650;
}

}  // namespace

std::uint16_t answer_token_budget(const AnswerPromptContext& context) {
  const AssistantMode mode = context.config.mode;
  const std::uint16_t base = base_budget(mode, context.config.answerLength);
  // Translate mode never gets the extra share. A translated meeting gets 1800 + 650 = 2450, the
  // largest sum, which fits 16 bits.
  const bool translated = context.config.translations && mode != AssistantMode::translate;
  return static_cast<std::uint16_t>(translated ? base + kTranslationTokens : base);
}

}  // namespace parlune::ai
