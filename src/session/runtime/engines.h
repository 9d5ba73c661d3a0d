// Which speech-to-text engine and answer models a session gets: from the
// managed-service context when there is one, otherwise from the preferences,
// the built-in model configuration and the registered credentials (whose
// origins the test host points at its loopback fake).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ai/model_config.h"
#include "ai/traits/chat_provider.h"
#include "ai/traits/provider_access.h"
#include "ai/traits/transcription_provider.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "base/result.h"
#include "preferences/app_preferences.h"
#include "secrets/provider_credentials.h"

namespace parlune::session {

inline constexpr char kGroqTranscriptionModel[] = "whisper-large-v3-turbo";
inline constexpr char kGroqAnswerModel[] = "openai/gpt-oss-20b";

// What the managed service gives a session in place of the own-key engines.
struct ManagedSessionContext {
  std::shared_ptr<ai::TranscriptionProvider> transcription;
  std::shared_ptr<ai::ChatProvider> answers;
};

struct AnswerModels {
  std::shared_ptr<ai::ChatProvider> openai;
  std::shared_ptr<ai::ChatProvider> groq;
  std::shared_ptr<ai::ChatProvider> vision;
};

// The checks of a local engine that need no model file: its path resolves and
// the processor can run it.
Result<std::string, lib::AppError> check_local_engine(const lib::AppHandle& app, preferences::LocalWhisperModel model);

// Builds the engine for these preferences; a local one is verified and loaded here.
Result<std::shared_ptr<ai::TranscriptionProvider>, lib::AppError> create_transcription_provider(
    const lib::AppHandle& app, const preferences::AppPreferences& preferences,
    const std::shared_ptr<const secrets::ProviderCredentials>& credentials, const std::string& stt_model,
    const std::optional<ManagedSessionContext>& managed);

AnswerModels build_answer_models(const ai::ModelConfig& models,
                                 const std::shared_ptr<const secrets::ProviderCredentials>& credentials,
                                 const std::optional<ManagedSessionContext>& managed);

// The segmenter's longest segment: by local model size, else by mode.
std::uint32_t initial_max_segment_ms(const preferences::AppPreferences& preferences, bool meeting);
std::uint32_t local_model_segment_ms(preferences::LocalWhisperModel model);

// "Lokal", "API kuota gratis" or "API utama".
const char* transcription_label(preferences::TranscriptionEngine engine);

}  // namespace parlune::session
