// The application-wide preferences (onboarding, consent, retention, capture
// devices and engines), kept as one value under the settings key app_preferences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/traits/transcription_engine_record.h"
#include "local_stt/local_whisper_model_record.h"
#include "records/record.h"
#include "secrets/provider_id_record.h"

namespace parlune::preferences {

inline constexpr std::string_view kAppPreferencesKey = "app_preferences";

// The engine enums belong to their engines; the preferences store the choice.
using ai::TranscriptionEngine;
using local_stt::LocalWhisperModel;

// The service that writes the answers is one of the two key holders.
using secrets::ProviderId;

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

// The retention periods a user can choose, in days.
constexpr bool valid_retention(std::uint32_t days) { return days == 7 || days == 14 || days == 30 || days == 90; }

}  // namespace parlune::preferences
