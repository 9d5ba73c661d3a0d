// The session's transcription task: the only reader of the audio queue. Each
// segment goes to the engine the preferences name at that moment; interim text
// goes out as transcriptPartial, every non-empty transcript to the orchestrator
// as FinalTranscript, and the figures of the metrics follow each request.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ai/traits/transcription_provider.h"
#include "db/repo.h"
#include "engines/session_engines.h"
#include "lib/app_handle.h"
#include "preferences/app_preferences_record.h"
#include "rt/cancellation_token.h"
#include "secrets/provider_credentials.h"
#include "session/audio_queue.h"
#include "session/metrics/session_event_context.h"
#include "session/session_command.h"

namespace parlune::session {

struct TranscriptionTaskContext {
  SessionEventContext events;
  std::shared_ptr<const db::DbRepo> db;
  rt::CancellationToken stop_token;
  std::shared_ptr<std::atomic<std::uint32_t>> max_segment_ms;
  AudioQueueReceiver queue;
  SessionCommandSender orchestrator;
  std::shared_ptr<const secrets::ProviderCredentials> credentials;
  std::string cloud_model;  // the openAi engine's model
  std::optional<engines::ManagedSessionContext> managed;
  // The engine the runtime start chose; none for a local engine, which this
  // task loads before its first segment.
  std::shared_ptr<ai::TranscriptionProvider> provider;
  preferences::TranscriptionEngine engine = preferences::TranscriptionEngine::openAi;
  preferences::LocalWhisperModel model = preferences::LocalWhisperModel::base;
};

void transcription_task(TranscriptionTaskContext context);

}  // namespace parlune::session
