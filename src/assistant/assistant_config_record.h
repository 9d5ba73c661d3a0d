// How the assistant answers: mode, languages, answer shape, the selected
// profile, plan and knowledge, and the speech-to-text glossary. The current
// value is kept under the settings key assistant_config; sessions and presets
// keep copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace parlune::assistant {

inline constexpr std::string_view kAssistantConfigKey = "assistant_config";
// Sent to every page with the configuration whenever a new one is stored.
inline constexpr std::string_view kAssistantConfigEvent = "assistant-config";

enum class AccessMode { ownKey, managedPreview };
PARLUNE_ENUM(AccessMode, ownKey, managedPreview)

enum class AssistantMode {
  interview,
  meeting,
  teleprompter,
  technical,
  translate,
  sales,
  client,
  presentation,
  support,
  casual
};
PARLUNE_ENUM(AssistantMode, interview, meeting, teleprompter, technical, translate, sales, client, presentation,
             support, casual)

enum class AnswerMode { automatic, manual };
PARLUNE_ENUM(AnswerMode, automatic, manual)

enum class AnswerLength { concise, balanced, detailed };
PARLUNE_ENUM(AnswerLength, concise, balanced, detailed)

enum class AnswerStyle { natural, professional, direct };
PARLUNE_ENUM(AnswerStyle, natural, professional, direct)

// A value-initialised record is the default configuration, the same for every
// installation; absent keys take their value from it.
struct AssistantConfig {
  AccessMode accessMode = AccessMode::ownKey;
  AssistantMode mode = AssistantMode::interview;
  std::string sourceLanguage = "English";
  std::string translationLanguage = "Indonesian";
  std::string answerLanguage = "English";
  bool translations = false;
  std::string codingLanguage = "Python";
  std::optional<std::string> profileId;
  std::optional<std::string> interviewPlanId;
  std::vector<std::string> knowledgeIds;
  std::uint8_t setupVersion = 0;
  AnswerMode answerMode = AnswerMode::automatic;
  AnswerLength answerLength = AnswerLength::balanced;
  AnswerStyle answerStyle = AnswerStyle::natural;
  std::uint32_t generationLimit = 0;  // 0: no limit
  std::vector<std::string> transcriptionTerms;

  bool operator==(const AssistantConfig&) const = default;
};
PARLUNE_RECORD(AssistantConfig, accessMode, mode, sourceLanguage, translationLanguage, answerLanguage, translations,
               codingLanguage, profileId, interviewPlanId, knowledgeIds, setupVersion, answerMode, answerLength,
               answerStyle, generationLimit, transcriptionTerms)
constexpr records::Rules json_rules(const AssistantConfig*) { return {.whole_default = true}; }

}  // namespace parlune::assistant
