/*
 * Builds a session's shared state, engines, channels and threads in the order they depend on each
 * other, then sends the first message. Audio segments go from the audio thread through the queue
 * to the transcription task, whose transcripts reach the orchestrator over the session command
 * channel; the orchestrator directs the generation task over a second channel, and that task can
 * answer on the first. All parts share one stop token, which a guard cancels if the start returns
 * early.
 */
#include "session/runtime/session_runtime.h"

#include <utility>

#include "account/community/share_plan.h"
#include "ai/model_config.h"
#include "ai/traits/connection_warmup.h"
#include "ai/traits/engine_key.h"
#include "lib/error_conversions.h"
#include "rt/oneshot.h"
#include "session/orchestrator/answer_orchestrator.h"
#include "session/runtime/audio_thread.h"
#include "session/runtime/engine_traits.h"
#include "session/runtime/generation_task.h"
#include "session/runtime/session_thread.h"
#include "session/runtime/transcription_task.h"
#include "session/session_texts.h"

namespace parlune::session {

namespace {

using preferences::TranscriptionEngine;

// Cancels the session when dropped, unless the start succeeded.
class StartGuard {
 public:
  explicit StartGuard(rt::CancellationToken token) : token_(std::move(token)) {}
  ~StartGuard() {
    if (armed_) token_.cancel();
  }
  // A copy would cancel the same token when dropped, even after the original was disarmed.
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  void disarm() { armed_ = false; }

 private:
  rt::CancellationToken token_;
  bool armed_ = true;
};

// Also serves for a model configuration that does not parse and for a closed channel: the error
// kind is the same, and only the text tells the cases apart.
lib::AppError spawn_failure(std::string text) {
  return lib::detailed_error(lib::ErrorKind::Pipeline, "error.pipeline", std::move(text));
}

// The session's final transcripts go to the community once it ends, when its
// start found a plan to share them.
std::optional<TranscriptSharing> sharing_of(std::optional<account::SharePlan> plan,
                                            std::shared_ptr<lib::AppHandle> app) {
  if (!plan) return std::nullopt;
  // Held by pointer so that the lambda stays copyable for std::function and can still change the
  // plan. The call moves the plan out, so the function is good for one call.
  auto shared = std::make_shared<account::SharePlan>(std::move(*plan));
  return TranscriptSharing{{}, [shared, app = std::move(app)](TranscriptLog log) {
                             shared->transcript = std::move(log);
                             account::share_session_task(std::move(*shared), app);
                           }};
}

// The services the session's transcriptions and answers go to.
std::vector<ai::ProviderAccess> session_services(const SessionRuntimeInputs& in) {
  std::vector<ai::ProviderAccess> services;
  // An engine without a provider key adds no service. The list is not deduplicated: a provider
  // used for both transcription and answers can appear twice.
  if (const auto key = ai::engine_key(in.preferences.transcriptionEngine); key) {
    services.push_back(ai::credentials_access(in.credentials, *key));
  }
  if (in.answers_available) services.push_back(ai::credentials_access(in.credentials, in.preferences.answerProvider));
  return services;
}

}  // namespace

// Runs on the caller's thread and can block in step 4 for as long as in.capture_start_limit.
// Values that several parts need are copied into each context; what has a single owner, such as a
// channel's receiving end, is moved.
Result<SessionRuntimeHandle, lib::AppError> start_session_runtime(SessionRuntimeInputs in) {
  // 1. What the session shares and which models it uses.
  in.paused->store(false);
  const assistant::AssistantConfig& config = in.config;
  // The sharing plan and the model configuration come before any token or thread exists, so a
  // failure in either leaves nothing to stop.
  auto share = account::prepare_share(in.session_id, config, in.plan, in.profile, *in.app);
  if (!share) return unexpected(std::move(share.error()));
  auto models = ai::parse_model_config(ai::shipped_model_config());
  if (!models) return unexpected(spawn_failure(std::move(models.error())));

  // 2. Its tokens, status record and first metrics.
  rt::CancellationToken stop_token;
  // Must stand before the first thread is started: from here on every early return, and an
  // exception too, cancels the token and so ends whatever already runs.
  StartGuard guard(stop_token);
  const auto finish_token = stop_token.child();
  // Deliberately not a child of the stop token: a stop must not look like the end of the
  // generation task, which may still be at work then.
  rt::CancellationToken finished_token;

  *in.status->lock() = SessionStatus{in.session_id, {}, {}, {}, std::nullopt, SessionMetrics{}};
  const SessionEventContext events{in.app, in.session_id, in.status};
  const bool local = in.preferences.transcriptionEngine == TranscriptionEngine::localWhisper;
  update_own_session_metrics(events, [&](SessionMetrics& m) {
    m.localTranscription = local;
    m.generationEnabled = in.answers_available;
    m.generationLimit = config.generationLimit;
  });

  // 3. The engines. A local one is only checked here; the transcription task
  // loads its model.
  std::shared_ptr<ai::TranscriptionProvider> provider;
  // A local engine leaves provider null, which tells the transcription task to load it. A managed
  // session takes the other branch even when the preferences name the local engine.
  if (local && !in.managed) {
    if (auto checked = engines::check_local_engine(*in.app, in.preferences.localWhisperModel); !checked) {
      return unexpected(std::move(checked.error()));
    }
  } else {
    auto built = engines::create_transcription_provider(*in.app, in.preferences, in.credentials, models->stt.primary,
                                                        in.managed);
    if (!built) return unexpected(std::move(built.error()));
    provider = std::move(*built);
  }

  // Built before the warm-up: the clients alive keep its connections.
  auto answer_models = engines::build_answer_models(*models, in.credentials, in.managed);
  // Stays null in a managed session or without credentials; the speech hook in step 5 is then not
  // set.
  std::shared_ptr<const ai::ConnectionWarmer> warmer;
  if (!in.managed && in.credentials) {
    warmer = std::make_shared<const ai::ConnectionWarmer>(session_services(in), stop_token);
    (void)warmer->warm_all();
  }

  // 4. The audio thread, awaited until capture runs.
  auto [commands, inbox] = session_command_channel();
  auto [generation, generation_inbox] = generation_command_channel();
  auto queue = create_audio_queue(kAudioQueueSegments);
  const bool meeting = config.mode == assistant::AssistantMode::meeting;
  // Shared by the audio thread and the transcription task, which changes the limit while capture
  // runs, hence the atomic.
  auto max_segment_ms = std::make_shared<std::atomic<std::uint32_t>>(initial_max_segment_ms(in.preferences, meeting));
  auto [started_sender, started] = rt::oneshot<bool>();

  AudioThreadContext audio{.events = events,
                           .host = in.audio,
                           .loopback_device = in.preferences.loopbackDevice,
                           .mic_device = in.preferences.micDevice,
                           .mic_enabled = in.preferences.micEnabled,
                           .max_segment_ms = max_segment_ms,
                           .finish_token = finish_token,
                           .stop_token = stop_token,
                           .paused = in.paused,
                           .queue = std::move(queue.sender),
                           .commands = commands,
                           .start_signal = std::move(started_sender),
                           .voice_activity = in.voice_activity};
  if (auto spawned = spawn_audio_thread(std::move(audio)); !spawned) {
    return unexpected(spawn_failure(std::move(spawned.error())));
  }
  auto capture = started.recv(nullptr, std::chrono::steady_clock::now() + in.capture_start_limit);
  // No signal within the limit and a signal of false both end the start with the same audio error.
  if (!capture || !*capture) {
    // The guard cancels on return as well; this call makes it happen before the error is built.
    stop_token.cancel();
    return unexpected(lib::detailed_error(lib::ErrorKind::AudioInit, "error.audio_device", texts::kAudioInit));
  }

  // 5. The orchestrator, the transcription task and the generation task.
  OrchestratorSetup setup{generation, config, in.answers_available, stop_token, rt::steady_clock()};
  // A question after a long silence finds its connections warm when it ends.
  if (warmer) setup.on_speech_onset = [warmer] { (void)warmer->rewarm(); };
  auto orchestrator = std::make_shared<AnswerOrchestrator>(setup);
  auto spawned =
      spawn_session_thread("parlune-orch", stop_token, in.app, [orchestrator, inbox = std::move(inbox)]() mutable {
        orchestrator->run(inbox);
        // Closed once the loop has ended, so that a later send can fail instead of addressing a
        // reader that is gone.
        inbox.close();
      });
  if (!spawned) return unexpected(spawn_failure(std::move(spawned.error())));

  TranscriptionTaskContext transcription{.events = events,
                                         .db = in.db,
                                         .stop_token = stop_token,
                                         .max_segment_ms = max_segment_ms,
                                         .queue = std::move(queue.receiver),
                                         .orchestrator = commands,
                                         .credentials = in.credentials,
                                         .cloud_model = models->stt.primary,
                                         .managed = in.managed,
                                         .provider = provider,
                                         .engine = in.preferences.transcriptionEngine,
                                         .model = in.preferences.localWhisperModel};
  spawned = spawn_session_thread(
      "parlune-stt", stop_token, in.app,
      [transcription = std::move(transcription)]() mutable { transcription_task(std::move(transcription)); });
  if (!spawned) return unexpected(spawn_failure(std::move(spawned.error())));

  // The sharing plan was prepared from the full profile in step 1, so blanking this copy affects
  // only the generation task.
  auto profile = in.profile;
  profile.id.clear();
  profile.resumeContent.clear();
  // Takes over the last pieces: the generation inbox, the answer models and the sharing plan are
  // moved in and must not be used afterwards. Without a plan, sharing stays empty.
  GenerationTaskContext generating{.events = events,
                                   .db = in.db,
                                   .stop_token = stop_token,
                                   .finished_token = finished_token,
                                   .commands = std::move(generation_inbox),
                                   .orchestrator = commands,
                                   .models = std::move(answer_models),
                                   .transcription_model = models->stt.primary,
                                   .answer_model = models->llm.primary,
                                   .vision_model = models->vision.primary,
                                   .config = config,
                                   .profile = std::move(profile),
                                   .screen_solve_in_flight = in.screen_solve_in_flight,
                                   .sharing = sharing_of(std::move(*share), in.app)};
  spawned = spawn_session_thread("parlune-gen", stop_token, in.app, [generating = std::move(generating)]() mutable {
    generation_task(std::move(generating));
  });
  if (!spawned) {
    // No generation task will run to cancel this token, so it is done here.
    finished_token.cancel();
    return unexpected(spawn_failure(std::move(spawned.error())));
  }

  // 6. Go: the orchestrator hears the start, and the guard no longer stops it all.
  if (!commands.send(SessionCommand::Start{})) return unexpected(spawn_failure("channel closed"));
  // Comes after the last step that can fail, so that even an undelivered Start message still stops
  // the threads.
  guard.disarm();
  return SessionRuntimeHandle{std::move(commands), stop_token, finish_token, finished_token};
}

}  // namespace parlune::session
