/*
 * Runs one voice-follow job for the overlay: it registers the job, checks the mode, window and
 * model file, loads the engine, then turns microphone windows into text for the page. The capture
 * runs on a blocking worker and feeds a small channel, which listen() empties on the command's
 * side. One token, owned by the job's guard, links the two sides, and the command cancels it
 * itself before it waits for the worker. Being cancelled counts as success, not as an error.
 */
#include "teleprompter_voice/voice_follow_commands.h"

#include <optional>
#include <system_error>
#include <variant>

#include "app_session/app_session_state.h"
#include "assistant/config_store.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/repo.h"
#include "lib/error_conversions.h"
#include "lib/window_labels.h"
#include "local_stt/local_transcription.h"
#include "local_stt/model_paths.h"
#include "local_stt/whisper_engine.h"
#include "os/window.h"
#include "preferences/preferences_store.h"
#include "rt/deadline.h"
#include "rt/task_pool.h"
#include "teleprompter_voice/voice_follow_capture.h"
#include "teleprompter_voice/voice_follow_work.h"

namespace parlune::teleprompter_voice {
namespace {

using lib::voice_follow_error;

// The capture task's outcome; unset when the task itself died.
struct CaptureOutcome {
  // Guards the result, which the worker writes and the command reads.
  std::mutex mutex;
  std::optional<Result<void, lib::AppError>> result;
};

// The sending ends that belong to the capture task. Dropping the first lets listen() finish;
// dropping the second unsent makes the wait for readiness end as Closed.
struct CaptureEnds {
  rt::Sender<WavWindow> windows;
  rt::OneshotSender<bool> ready;
};

// Steps 1 and 2: no session may start between the test and the registration.
Result<VoiceFollowGuard, lib::AppError> register_beside_session(app_session::AppSessionState& sessions,
                                                                const std::shared_ptr<VoiceFollowWork>& work,
                                                                const base::UuidValue& id, lib::AppHandle& app) {
  // This lock is held until the function returns, so the registration below still runs under it.
  auto active = sessions.active_session_id.lock();
  if (active->has_value() || sessions.finalizing()) return unexpected(voice_follow_error("busy"));
  return register_voice_follow(work, id, app.states().find<lib::BackgroundWork>().get());
}

// A missing window, a failed visibility query and a hidden overlay all give the same refusal.
Result<void, lib::AppError> require_visible_overlay(lib::AppHandle& app) {
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return unexpected(voice_follow_error("unavailable"));
  auto visible = overlay->is_visible();
  if (!visible || !*visible) return unexpected(voice_follow_error("unavailable"));
  return {};
}

// Windows until the token fires or the capture ends; each recognised text that
// is not blank goes to the page as the engine gave it.
Result<void, lib::AppError> listen(const std::shared_ptr<const ai::TranscriptionProvider>& engine,
                                   rt::Receiver<WavWindow>& windows, const platform::PageChannel& events,
                                   const rt::CancellationToken& token) {
  while (true) {
    auto window = windows.recv(token);
    // No window means the token fired or the capture dropped its sender. Both return success here,
    // because capture_and_listen() reads the capture's own error afterwards.
    if (!window) return {};
    ai::TranscriptionRequest request;
    request.wav = std::make_shared<const WavWindow>(std::move(*window));
    request.duration_ms = kWindowDurationMs;
    request.source = audio::CaptureKind::Mic;
    auto heard = rt::race_cancel(token, [engine, request = std::move(request)](rt::CancellationToken own) mutable {
      return engine->transcribe(std::move(request), std::move(own));
    });
    // The token is tested again even when the transcription won the race, so text finished just as
    // the job was cancelled is not sent.
    if (std::holds_alternative<rt::RaceLoss>(heard) || token.is_cancelled()) return {};
    auto& text = std::get<0>(heard);
    if (!text) return unexpected(lib::map_provider_error(std::move(text.error())));
    if (base::is_blank(text->text)) continue;
    if (!events.send(text->text)) return unexpected(voice_follow_error("unavailable"));
  }
}

// Steps 8 to 12: the capture started, listened to and always waited for.
Result<void, lib::AppError> capture_and_listen(const std::shared_ptr<const ai::TranscriptionProvider>& engine,
                                               const VoiceFollowParts& parts, const std::optional<std::string>& device,
                                               const platform::PageChannel& events,
                                               const rt::CancellationToken& token) {
  // The capacity of 2 bounds how far recognition can lag: with both places taken, the capture
  // discards new windows and does not wait.
  auto [window_sender, window_receiver] = rt::channel<WavWindow>(kWindowChannelCapacity);
  auto [ready_sender, ready_receiver] = rt::oneshot<bool>();
  auto outcome = std::make_shared<CaptureOutcome>();
  // The task takes both sending ends into its body, so they go as it ends.
  auto ends = std::make_shared<CaptureEnds>(CaptureEnds{std::move(window_sender), std::move(ready_sender)});
  auto capture = rt::spawn_blocking([outcome, ends, audio = parts.audio, device, token] {
    // Moved into a local so that both ends are destroyed when the body finishes, even if the task
    // object or the shared pointer lives longer.
    auto own = std::move(*ends);
    try {
      auto result = run_voice_follow_capture(audio, device, token, own.windows, std::move(own.ready));
      std::lock_guard lock(outcome->mutex);
      outcome->result.emplace(std::move(result));
    } catch (...) {
      // Left unset: the task died.
    }
  });

  Result<void, lib::AppError> heard = {};
  // Three outcomes: a value means that the microphone is open, Closed means that the capture ended
  // before it signalled, and any other error leaves the result a success, as for a cancelled job.
  auto ready = ready_receiver.recv(token);
  if (ready) {
    // The null message tells the page that listening has begun; it goes out before any recognised
    // text.
    if (events.send(nullptr)) {
      heard = listen(engine, window_receiver, events, token);
    } else {
      heard = unexpected(voice_follow_error("unavailable"));
    }
  } else if (ready.error() == rt::RecvError::Closed) {
    heard = unexpected(voice_follow_error("microphone"));
  }

  // Cancelling and closing must come before the wait. If listen() returned because the engine
  // failed, the capture would still be looping, and the wait would not end.
  token.cancel();
  window_receiver.close();
  capture.wait();
  std::lock_guard lock(outcome->mutex);
  // The capture's outcome goes before the listening result. If the microphone fails midway, its
  // sender is dropped and listen() reports success, but the stored capture error is what the
  // caller gets. A capture stopped by the cancel above returns success, so an engine error in
  // heard still comes through.
  if (!outcome->result) return unexpected(voice_follow_error("microphone"));
  if (!*outcome->result) return std::move(*outcome->result);
  return heard;
}

}  // namespace

// Nothing is loaded here; the returned function loads the model when called and moves the engine
// into a shared provider.
EngineLoader local_engine_loader() {
  return [](const std::filesystem::path& path, preferences::LocalWhisperModel model)
             -> Result<std::shared_ptr<const ai::TranscriptionProvider>, ai::ProviderError> {
    auto engine = local_stt::load_local_engine(path, model);
    if (!engine) return unexpected(std::move(engine.error()));
    return std::make_shared<local_stt::LocalTranscriptionProvider>(std::move(*engine));
  };
}

// The microphone is opened last, after every check and the model load, so a refused job never
// touches it. The guard stays in scope until the return and so covers the loading and the whole
// capture.
Result<void, lib::AppError> teleprompter_voice_follow(const platform::CallingWindow& window, const std::string& id,
                                                      const platform::PageChannel& events, lib::AppHandle& app,
                                                      const VoiceFollowParts& parts) {
  // Only the overlay's view may open the microphone, and only for a job it names.
  const auto job_id = base::parse_uuid(id);
  if (window.label != lib::kOverlayLabel || !job_id) return unexpected(voice_follow_error("unavailable"));
  auto sessions = app.states().find<app_session::AppSessionState>();
  auto work = app.states().find<VoiceFollowWork>();
  auto db = app.states().find<db::DbRepo>();
  // The audio host is tested here too, since the command registration passes on whatever its
  // lookup found.
  if (!sessions || !work || !db || !parts.audio) return unexpected(voice_follow_error("unavailable"));

  auto guard = register_beside_session(*sessions, work, *job_id, app);
  if (!guard) return unexpected(std::move(guard.error()));
  const auto& token = guard->token();

  auto config = assistant::load_assistant_config(*db, app);
  if (!config) return unexpected(std::move(config.error()));
  if (config->mode != assistant::AssistantMode::teleprompter) return unexpected(voice_follow_error("unavailable"));
  if (auto visible = require_visible_overlay(app); !visible) return visible;
  auto preferences = preferences::load_app_preferences(*db);
  if (!preferences) return unexpected(std::move(preferences.error()));
  auto path = local_stt::local_model_path(app, preferences->localWhisperModel);
  if (!path) return unexpected(std::move(path.error()));
  // The disk is queried on a blocking worker. The error_code overload reports failures without
  // throwing, and a directory, a missing file or a failed query all count as no model.
  const bool model_present = rt::run_blocking([&path] {
    std::error_code error;
    return std::filesystem::is_regular_file(*path, error) && !error;
  });
  if (!model_present) return unexpected(voice_follow_error("model"));

  // The loader is not given the token, so it cannot stop halfway; the race is what lets a
  // cancelled job leave. Loader, path and model are captured by value, so the load does not lean
  // on this function's locals.
  auto loaded = rt::race_cancel(token, [loader = parts.engine, path = *path, model = preferences->localWhisperModel](
                                           rt::CancellationToken) { return loader(path, model); });
  if (std::holds_alternative<rt::RaceLoss>(loaded)) return {};
  auto& engine = std::get<0>(loaded);
  if (!engine) return unexpected(lib::map_provider_error(std::move(engine.error())));
  return capture_and_listen(*engine, parts, preferences->micDevice, events, token);
}

// A wrong window or an unreadable id is ignored silently, as there is no result to carry a
// refusal.
void teleprompter_voice_stop(const platform::CallingWindow& window, const std::string& id, lib::AppHandle& app) {
  const auto job_id = base::parse_uuid(id);
  if (window.label != lib::kOverlayLabel || !job_id) return;
  if (auto work = app.states().find<VoiceFollowWork>()) stop_voice_follow(*work, *job_id);
}

void register_voice_follow_commands(lib::CommandRegistry& commands) {
  commands.add(
      "teleprompter_voice_follow",
      [](const platform::CallingWindow& window, const std::string& id, platform::PageChannel events,
         lib::AppHandle& app) -> Result<void, lib::AppError> {
        // The audio host is looked up at each call, not once at registration.
        return teleprompter_voice_follow(window, id, events, app,
                                         VoiceFollowParts{app.states().find<platform::AudioHost>()});
      },
      lib::calling_window, lib::arg<std::string>("id"), lib::channel("events"), lib::app_handle);
  commands.add(
      "teleprompter_voice_stop",
      [](const platform::CallingWindow& window, const std::string& id, lib::AppHandle& app) {
        teleprompter_voice_stop(window, id, app);
        // Stopping returns nothing, so the page gets success even when no job matched.
        return Result<void, lib::AppError>{};
      },
      lib::calling_window, lib::arg<std::string>("id"), lib::app_handle);
}

}  // namespace parlune::teleprompter_voice
