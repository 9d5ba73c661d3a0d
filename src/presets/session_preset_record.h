// A named snapshot of the engine choices and a whole assistant configuration,
// stored one per row of session_presets.
#pragma once

#include <optional>
#include <string>

#include "assistant/assistant_config_record.h"
#include "preferences/app_preferences_record.h"
#include "records/record.h"

namespace parlune::presets {

// Every key is required but the engine choices, which presets stored before
// they were kept lack; inside `config` the configuration defaults apply.
struct SessionPreset {
  std::string id;
  std::string name;
  assistant::AssistantConfig config;
  std::optional<preferences::TranscriptionEngine> transcriptionEngine;
  std::optional<preferences::ProviderId> answerProvider;
  std::optional<preferences::LocalWhisperModel> localWhisperModel;

  bool operator==(const SessionPreset&) const = default;
};
PARLUNE_RECORD(SessionPreset, id, name, config, transcriptionEngine, answerProvider, localWhisperModel)

}  // namespace parlune::presets
