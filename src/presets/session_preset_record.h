// A named snapshot of the engine choices and a whole assistant configuration,
// stored one per row of session_presets.
#pragma once

#include <string>

#include "assistant/assistant_config_record.h"
#include "preferences/app_preferences_record.h"
#include "records/record.h"

namespace parlune::presets {

// Every key is required; inside `config` the configuration defaults apply.
struct SessionPreset {
  std::string id;
  std::string name;
  assistant::AssistantConfig config;
  preferences::TranscriptionEngine transcriptionEngine = preferences::TranscriptionEngine::openAi;
  preferences::ProviderId answerProvider = preferences::ProviderId::openAi;
  preferences::LocalWhisperModel localWhisperModel = preferences::LocalWhisperModel::base;

  bool operator==(const SessionPreset&) const = default;
};
PARLUNE_RECORD(SessionPreset, id, name, config, transcriptionEngine, answerProvider, localWhisperModel)

}  // namespace parlune::presets
