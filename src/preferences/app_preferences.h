// The application-wide preferences (onboarding, consent, retention, capture
// devices and engines), kept as one value under the settings key app_preferences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"

namespace parlune::preferences {

enum class TranscriptionEngine { openAi, localWhisper, groq };
PARLUNE_ENUM(TranscriptionEngine, openAi, localWhisper, groq)

enum class ProviderId { openAi, groq };
PARLUNE_ENUM(ProviderId, openAi, groq)

enum class LocalWhisperModel { tiny, base, small };
PARLUNE_ENUM(LocalWhisperModel, tiny, base, small)

struct AppPreferences {
  bool onboardingCompleted = false;
  std::uint8_t onboardingStep = 1;  // the settings commands accept 1 to 5
  bool consentAccepted = false;
  bool saveTranscripts = true;
  std::uint32_t retentionDays = 30;  // the settings commands accept 7, 14, 30 or 90
  bool micEnabled = false;
  TranscriptionEngine transcriptionEngine = TranscriptionEngine::openAi;
  ProviderId answerProvider = ProviderId::openAi;
  LocalWhisperModel localWhisperModel = LocalWhisperModel::base;
  std::optional<std::string> loopbackDevice;  // none: the default output
  std::optional<std::string> micDevice;       // none: the default input

  bool operator==(const AppPreferences&) const = default;
};
PARLUNE_RECORD(AppPreferences, onboardingCompleted, onboardingStep, consentAccepted, saveTranscripts, retentionDays,
               micEnabled, transcriptionEngine, answerProvider, localWhisperModel, loopbackDevice, micDevice)
constexpr records::Rules json_rules(const AppPreferences*) { return {.whole_default = true}; }

}  // namespace parlune::preferences
