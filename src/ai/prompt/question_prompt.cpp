/*
 * Builds the user message from tagged blocks, with the question last. Speech and history go in
 * only for conversation modes, and history only if there is some. History is picked newest first,
 * so that the limits drop the oldest, then written oldest first.
 */
#include "ai/prompt/question_prompt.h"

#include <vector>

#include "ai/prompt/prompt_text.h"
#include "profile/token_estimate.h"

namespace parlune::ai {

namespace {

// The newest exchanges, newest first, that fit the count and the token budget.
std::vector<const PriorExchange*> recent_exchanges(const std::deque<PriorExchange>& history) {
  std::vector<const PriorExchange*> taken;
  std::uint64_t tokens = 0;
  // Stops at the first exchange over budget instead of skipping it, so no gap appears: costs of
  // 300, 400 and 200 give 900 at the third, and two are kept. The pointers refer into history,
  // which must stay unchanged while they are used.
  for (auto it = history.rbegin(); it != history.rend() && taken.size() < kRecentExchanges; ++it) {
    tokens += profile::estimate_tokens(it->question) + profile::estimate_tokens(it->answer);
    if (tokens > kRecentConversationTokens) break;
    taken.push_back(&*it);
  }
  return taken;
}

}  // namespace

std::string build_question_prompt(const AnswerPromptContext& context, std::string_view question) {
  std::string out;
  const bool conversation = is_conversation_mode(context.config.mode);
  if (conversation) {
    out += "<captured_speech_data>";
    append_escaped_prompt_text(out, session::memory_excerpts_json(context.memory));
    out += "</captured_speech_data>\n";
  }
  if (conversation && !context.history.empty()) {
    const auto taken = recent_exchanges(context.history);
    out += "<recent_conversation_data>\n";
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      if (it != taken.rbegin()) out += '\n';
      out += "Question: ";
      append_escaped_prompt_text(out, (*it)->question);
      out += "\nPrior AI suggestion (not verified user experience): ";
      append_escaped_prompt_text(out, (*it)->answer);
    }
    out += "\n</recent_conversation_data>\n";
  }
  out += interviewer_transcript_block(question);
  return out;
}

}  // namespace parlune::ai
