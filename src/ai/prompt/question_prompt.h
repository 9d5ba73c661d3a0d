// The user prompt of an answer request: the captured speech and the recent
// conversation as escaped data, then the question in its transcript block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/prompt/answer_prompt_context.h"

namespace parlune::ai {

inline constexpr std::size_t kRecentExchanges = 6;
inline constexpr std::uint64_t kRecentConversationTokens = 800;

// In the meeting mode the question is the summary request text.
std::string build_question_prompt(const AnswerPromptContext& context, std::string_view question);

}  // namespace parlune::ai
