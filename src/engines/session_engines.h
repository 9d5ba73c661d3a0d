// Which speech-to-text engine and answer models a live session gets: from the
// managed service when the session runs on it, otherwise from the preferences,
// the built-in model configuration and the registered credentials (whose
// origins the test host points at its loopback fake).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/account_state.h"
#include "ai/model_config.h"
#include "ai/traits/chat_provider.h"
#include "ai/traits/transcription_provider.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "preferences/app_preferences_record.h"
#include "rt/cancellation_token.h"
#include "secrets/provider_credentials.h"

namespace parlune::engines {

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

// The managed step of a start: the readiness check of the account, then the
// service's speech-to-text and answer engines made from its context.
Result<ManagedSessionContext, lib::AppError> prepare_managed_session(std::shared_ptr<account::AccountState> account,
                                                                     const rt::CancellationToken& token = {});
// The same for the account registered with the app; with none registered,
// Configuration, what an unconfigured account gives.
Result<ManagedSessionContext, lib::AppError> prepare_managed_session(lib::AppHandle& app);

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

}  // namespace parlune::engines
