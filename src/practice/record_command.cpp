/*
 * Turns one spoken answer into text for the practice window. practice_record checks the caller and
 * the language, takes the job slot, settles the AI route and preferences, records on a blocking
 * task and then transcribes the samples. One cancel token, owned by the job in the slot, runs
 * through all of these steps. The local speech engine is kept in the shared PracticeWork, so later
 * answers with the same model skip the loading.
 */
#include "practice/record_command.h"

#include "audio/wav.h"
#include "base/unicode_text.h"
#include "engines/practice_engines.h"
#include "lib/error_conversions.h"
#include "local_stt/local_transcription.h"
#include "local_stt/model_paths.h"
#include "practice/practice_rules.h"
#include "practice/recorder.h"
#include "preferences/preferences_store.h"
#include "rt/task_pool.h"

namespace parlune::practice {
namespace {

using preferences::LocalWhisperModel;

// The room's local engine for the model: kept from an earlier answer, or
// loaded now and kept unless the job was cancelled meanwhile.
Result<std::shared_ptr<local_stt::LocalWhisperEngine>, lib::AppError> practice_engine(
    const PracticeAiContext& context, LocalWhisperModel model, const rt::CancellationToken& cancel) {
  {
    // This lock ends with the block, so the slow load below runs without it and stop_practice is
    // not held up. The returned shared pointer keeps the engine alive even if the store is emptied
    // during a transcription.
    auto store = context.work->engine().lock();
    if (*store && (*store)->model == model) return (*store)->engine;
  }
  auto path = local_stt::local_model_path(context.app, model);
  if (!path) return unexpected(std::move(path.error()));
  auto engine = local_stt::load_local_engine(*path, model);
  if (!engine) return unexpected(lib::map_provider_error(std::move(engine.error())));
  auto store = context.work->engine().lock();
  // Checked under the lock because stop_practice cancels first and then empties the store. Either
  // the cancel is seen here and nothing is stored, or the engine is stored before that reset,
  // which then removes it.
  if (cancel.is_cancelled()) return unexpected(lib::map_provider_error(ai::ProviderError::cancelled()));
  *store = PracticeEngine{model, *engine};
  return std::move(*engine);
}

Result<ai::TranscriptionResult, lib::AppError> transcribe(const PracticeAiContext& context,
                                                          const engines::PracticeAiRoute& route,
                                                          const preferences::AppPreferences& preferences,
                                                          ai::TranscriptionRequest request,
                                                          const rt::CancellationToken& cancel) {
  // Only a starting value: each branch below either assigns the result or returns.
  Result<ai::TranscriptionResult, ai::ProviderError> result = unexpected(ai::ProviderError::cancelled());
  // The managed transcriber comes first, so the user's choice of transcription engine counts only
  // when the route has none.
  if (route.managed_transcriber) {
    result = route.managed_transcriber->transcribe(std::move(request), cancel);
  } else if (preferences.transcriptionEngine == preferences::TranscriptionEngine::localWhisper) {
    auto engine = practice_engine(context, preferences.localWhisperModel, cancel);
    if (!engine) return unexpected(std::move(engine.error()));
    result = local_stt::LocalTranscriptionProvider(std::move(*engine)).transcribe(std::move(request), cancel);
  } else {
    result = context.groq.transcriber()->transcribe(std::move(request), cancel);
  }
  if (!result) return unexpected(lib::map_provider_error(std::move(result.error())));
  return std::move(*result);
}

}  // namespace

Result<std::optional<PracticeRecording>, lib::AppError> practice_record(const platform::CallingWindow& window,
                                                                        const std::string& language,
                                                                        const platform::PageChannel& meter,
                                                                        const PracticeAiContext& context,
                                                                        const RecordingDevices& devices) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  if (!is_practice_language(language)) return unexpected(lib::practice_error("invalid"));
  // The guard lives until the function returns, so the slot stays taken through the transcription
  // as well, and a second recording gets "busy". Each return below frees the slot through it.
  auto guard = begin_practice_job(context.work);
  if (!guard) return unexpected(std::move(guard.error()));
  const auto& job = guard->job();
  // The route and preferences are settled before the microphone opens, so a failure in either
  // costs the user no spoken answer.
  auto route = engines::resolve_practice_ai(context.db, context.app, job.cancel);
  if (!route) return unexpected(std::move(route.error()));
  auto preferences = preferences::load_app_preferences(context.db);
  if (!preferences) return unexpected(std::move(preferences.error()));

  // The lambda borrows local variables by reference, which holds because the result is awaited
  // here.
  auto run = rt::try_run_blocking([&] {
    return run_practice_recorder(devices.audio, preferences->micDevice, job, meter, devices.clock, devices.limit);
  });
  // Three layers are unwrapped in turn: the blocking task gave no result, the recorder reported an
  // error, or it returned an empty value for a cancelled or unusable recording, which becomes null
  // without any transcription.
  if (!run) return unexpected(lib::practice_error("microphone"));
  auto& recorded = *run;
  if (!recorded) return unexpected(std::move(recorded.error()));
  if (!*recorded) return std::optional<PracticeRecording>{};

  ai::TranscriptionRequest request;
  request.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav((*recorded)->samples));
  request.language = language;
  // The duration is the one measured from the kept samples, not the time the recording took on the
  // clock.
  request.duration_ms = (*recorded)->delivery.durationMs;
  request.source = audio::CaptureKind::Mic;
  auto text = transcribe(context, *route, *preferences, std::move(request), job.cancel);
  if (!text) return unexpected(std::move(text.error()));
  // Trimming comes before the cut, so outer spaces use up none of the limit: five leading spaces
  // and 2,800 characters keep all 2,800. The limit equals kMaxAnswerChars, so the text is never
  // too long for valid_practice_answer.
  std::string answer(base::first_chars(base::trim_unicode_space(text->text), kMaxRecordedAnswerChars));
  return std::optional<PracticeRecording>(PracticeRecording{std::move(answer), (*recorded)->delivery});
}

void register_practice_record_command(lib::CommandRegistry& commands) {
  commands.add(
      "practice_record",
      [](const platform::CallingWindow& window, const std::string& language, platform::PageChannel meter,
         lib::AppHandle& app) -> Result<std::optional<PracticeRecording>, lib::AppError> {
        // The audio host is looked up on each call, and without one the command ends before a
        // practice context is made.
        auto audio = app.states().find<platform::AudioHost>();
        if (!audio) return unexpected(lib::practice_error("unavailable"));
        return with_practice_context(app, [&](const PracticeAiContext& context) {
          // The recording limit is left at its default of 90 seconds.
          return practice_record(window, language, meter, context, RecordingDevices{audio, rt::steady_clock()});
        });
      },
      lib::calling_window, lib::arg<std::string>("language"), lib::channel("meter"), lib::app_handle);
}

}  // namespace parlune::practice
