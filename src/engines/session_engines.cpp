/*
 * Builds the speech-to-text engine and the three answer models of a session. For a managed
 * session, `prepare_managed_session` runs first and its context is then passed to both builders,
 * which return its clients and ignore the preferences and models. Without that context, the
 * transcription preference picks a cloud client or a local Whisper engine, and the answer clients
 * are made from the model configuration and the stored credentials.
 */
#include "engines/session_engines.h"

#include <utility>

#include "account/managed/managed_chat.h"
#include "account/managed/managed_transcription.h"
#include "account/managed/readiness.h"
#include "ai/groq_clients.h"
#include "ai/llm/openai/chat_provider.h"
#include "ai/stt/openai/cloud_transcription.h"
#include "lib/error_conversions.h"
#include "local_stt/cpu_support.h"
#include "local_stt/local_model_texts.h"
#include "local_stt/local_transcription.h"
#include "local_stt/model_paths.h"
#include "local_stt/whisper_engine.h"
#include "rt/task_pool.h"

namespace parlune::engines {

using ai::credentials_access;
using preferences::TranscriptionEngine;

Result<ManagedSessionContext, lib::AppError> prepare_managed_session(std::shared_ptr<account::AccountState> account,
                                                                     const rt::CancellationToken& token) {
  // The account is checked before either client exists, so a failed check leaves nothing half
  // built. Both clients are made from the same context.
  auto context = account::check_managed_ready(std::move(account), token);
  if (!context) return unexpected(std::move(context.error()));
  return ManagedSessionContext{
      .transcription = std::make_shared<account::ManagedTranscriptionProvider>(*context),
      .answers = std::make_shared<account::ManagedChatProvider>(*context),
  };
}

Result<ManagedSessionContext, lib::AppError> prepare_managed_session(lib::AppHandle& app) {
  auto account = app.states().find<account::AccountState>();
  if (!account) return unexpected(lib::internal_error());
  return prepare_managed_session(std::move(account));
}

Result<std::string, lib::AppError> check_local_engine(const lib::AppHandle& app, preferences::LocalWhisperModel model) {
  auto path = local_stt::local_model_path(app, model);
  if (!path) return unexpected(path.error());
  // The path is resolved first, so a path failure is reported without looking at the processor.
  // The processor check goes through `run_blocking`, and this function waits for its answer.
  const bool supported = rt::run_blocking([] { return local_stt::check_local_engine_cpu(); });
  if (!supported) {
    return unexpected(lib::map_provider_error(ai::ProviderError::bad_response(local_stt::texts::kCpuUnsupported)));
  }
  return path->string();
}

Result<std::shared_ptr<ai::TranscriptionProvider>, lib::AppError> create_transcription_provider(
    const lib::AppHandle& app, const preferences::AppPreferences& preferences,
    const std::shared_ptr<const secrets::ProviderCredentials>& credentials, const std::string& stt_model,
    const std::optional<ManagedSessionContext>& managed) {
  // Must come before the switch: a managed session uses the service even when the preferences name
  // a local engine.
  if (managed) return managed->transcription;
  switch (preferences.transcriptionEngine) {
    case TranscriptionEngine::openAi:
      return std::make_shared<ai::stt::CloudTranscriptionProvider>(
          credentials_access(credentials, secrets::ProviderId::openAi), stt_model, secrets::ProviderId::openAi);
    case TranscriptionEngine::groq:
      // `stt_model` applies to OpenAI only; Groq takes its own fixed model, whatever the caller
      // passed.
      return std::make_shared<ai::stt::CloudTranscriptionProvider>(
          credentials_access(credentials, secrets::ProviderId::groq), ai::kGroqTranscriptionModel,
          secrets::ProviderId::groq);
    // Leaves the switch for the local steps below, the one case that can fail in this function.
    case TranscriptionEngine::localWhisper: break;
  }
  // Path and processor are checked before the load, so an unsupported machine is refused without
  // opening the model.
  auto path = check_local_engine(app, preferences.localWhisperModel);
  if (!path) return unexpected(path.error());
  auto engine = local_stt::load_local_engine(*path, preferences.localWhisperModel);
  if (!engine) return unexpected(lib::map_provider_error(std::move(engine.error())));
  return std::make_shared<local_stt::LocalTranscriptionProvider>(std::move(*engine));
}

AnswerModels build_answer_models(const ai::ModelConfig& models,
                                 const std::shared_ptr<const secrets::ProviderCredentials>& credentials,
                                 const std::optional<ManagedSessionContext>& managed) {
  // One client fills all three slots, so state set on it through one slot is seen through the
  // others.
  if (managed) return AnswerModels{managed->answers, managed->answers, managed->answers};
  auto make = [&](secrets::ProviderId provider, std::string model, std::optional<std::string> fallback) {
    // The last argument is true for Groq alone. With no fallback given, as for Groq below, the
    // client has just its one model.
    auto client =
        std::make_shared<ai::llm::OpenAiChatProvider>(credentials_access(credentials, provider), std::move(model),
                                                      std::move(fallback), provider == secrets::ProviderId::groq);
    client->set_report_progress(true);
    return client;
  };
  // The `openai` and `vision` slots are separate clients on the same OpenAI credentials, differing
  // in their primary and fallback models.
  return AnswerModels{make(secrets::ProviderId::openAi, models.llm.primary, models.llm.fallback),
                      make(secrets::ProviderId::groq, ai::kGroqChatModel, std::nullopt),
                      make(secrets::ProviderId::openAi, models.vision.primary, models.vision.fallback)};
}

}  // namespace parlune::engines
