// Everything an answer prompt is built from. The generation task owns it, keeps
// it current during the session and hands it to the builders by reference.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "assistant/assistant_config_record.h"
#include "profile/profile_record.h"
#include "session/memory/meeting_memory.h"

namespace parlune::ai {

// An earlier question of the session with the answer suggested for it.
struct PriorExchange {
  std::string question;
  std::string answer;
};

struct AnswerPromptContext {
  assistant::AssistantConfig config;  // read: sourceLanguage, translations, answerStyle, answerLength, mode
  std::string candidate_name;         // empty when unknown
  std::string plan_context;           // plan and company research text; empty when none
  std::string reference_documents;    // JSON array of the retrieved passages; "[]" when none
  std::string job_title;
  std::string resume;
  std::string job_description;
  std::string notes;
  std::string custom_instructions;
  std::string translation_language;   // of the supporting points and the translation tags
  std::string answer_language;        // of the spoken script
  std::deque<PriorExchange> history;  // oldest first
  session::MeetingMemory memory;
  std::optional<std::string> coding_language;
  std::uint32_t word_ceiling = 110;  // most words of the spoken script
};

// The word ceiling of each answer length: concise 65, balanced 110, detailed 180.
std::uint32_t word_ceiling(assistant::AnswerLength length);

// The configuration's languages, length and mode and the profile's texts, as
// every answer takes them; the configuration is stored in the context.
void fill_answer_context(AnswerPromptContext& context, const assistant::AssistantConfig& config,
                         const profile::Profile& profile);

// interview, technical, sales, client, presentation, support and casual: the
// modes whose prompts carry the captured speech and the recent conversation.
bool is_conversation_mode(assistant::AssistantMode mode);

}  // namespace parlune::ai
