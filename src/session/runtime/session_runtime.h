// Turns a session that the start admitted and recorded into running machinery:
// tokens, metrics record, channels and audio queue, the engines, the audio
// thread (waited for until capture runs), the orchestrator, transcription and
// generation tasks, and the first message. A failure stops whatever started.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/repo.h"
#include "engines/session_engines.h"
#include "interviews/plan_for_session.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "platform/audio_devices.h"
#include "preferences/app_preferences_record.h"
#include "profile/profile_record.h"
#include "rt/cancellation_token.h"
#include "secrets/provider_credentials.h"
#include "session/metrics/session_event_context.h"
#include "session/runtime/voice_activity.h"
#include "session/session_command.h"

namespace parlune::session {

inline constexpr std::chrono::seconds kCaptureStartLimit{15};
inline constexpr std::size_t kAudioQueueSegments = 16;

struct SessionRuntimeInputs {
  std::shared_ptr<lib::AppHandle> app;
  profile::Profile profile;
  std::string session_id;
  preferences::AppPreferences preferences;
  assistant::AssistantConfig config;            // as the start admitted it
  std::optional<interviews::SessionPlan> plan;  // as the start read it; none without a plan
  std::shared_ptr<std::atomic<bool>> paused;
  SharedStatus status;
  std::optional<engines::ManagedSessionContext> managed;
  bool answers_available = false;
  std::shared_ptr<const db::DbRepo> db;
  std::shared_ptr<const secrets::ProviderCredentials> credentials;
  std::shared_ptr<platform::AudioHost> audio;
  std::shared_ptr<std::atomic<bool>> screen_solve_in_flight;
  std::chrono::milliseconds capture_start_limit = kCaptureStartLimit;
  VoiceActivityFactory voice_activity = silero_voice_activity();
};

struct SessionRuntimeHandle {
  SessionCommandSender commands;
  rt::CancellationToken stop_token;      // ends every part of the session
  rt::CancellationToken finish_token;    // a child: ends the audio thread alone
  rt::CancellationToken finished_token;  // fired when the generation task has ended
};

Result<SessionRuntimeHandle, lib::AppError> start_session_runtime(SessionRuntimeInputs inputs);

}  // namespace parlune::session
