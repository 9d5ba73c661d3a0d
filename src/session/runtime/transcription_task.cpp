/*
 * Takes audio segments off the queue one at a time, has each transcribed and hands the text to the
 * orchestrator. Configuration and preferences are read again for each segment, so a changed engine
 * or model takes effect between two segments. The steps return false to end the loop, and a
 * failure that does so cancels the stop token first, which ends the whole session. The task also
 * steers capture by storing the segment length limit that the audio thread shares.
 */
#include "session/runtime/transcription_task.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "assistant/config_store.h"
#include "assistant/languages.h"
#include "audio/wav.h"
#include "base/saturating_add.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "lib/error_conversions.h"
#include "preferences/preferences_store.h"
#include "session/events/session_alerts.h"
#include "session/events/session_publishing.h"
#include "session/metrics/session_status.h"
#include "session/runtime/engine_traits.h"
#include "session/runtime/session_thread.h"

namespace parlune::session {

namespace {

using preferences::TranscriptionEngine;
constexpr std::uint32_t kMaxLocalSegmentMs = 20000;

class TranscriptionTask {
 public:
  explicit TranscriptionTask(TranscriptionTaskContext context) : c_(std::move(context)) {
    // Without a provider both fields stay empty until switch_engine fills them, which run sees to
    // before the first segment.
    if (c_.provider) {
      engine_ = c_.engine;
      model_ = c_.model;
    }
  }

  void run() {
    if (!c_.provider && !load_first_engine()) return end();
    while (true) {
      auto segment = recv_audio_segment(c_.queue, c_.stop_token);
      // Nothing comes back once the queue has ended or the session is stopped; end tells the two
      // apart.
      if (!segment) break;
      if (!transcribe(std::move(*segment))) break;
    }
    end();
  }

 private:
  void alert(const std::string& text) {
    if (c_.events.app) emit_system_alert(*c_.events.app, text);
  }

  template <class Change>
  void update(Change&& change) {
    update_own_session_metrics(c_.events, std::forward<Change>(change));
  }

  bool load_first_engine() {
    auto preferences = preferences::load_app_preferences(*c_.db);
    if (!preferences) {
      alert(lib::app_error_text(preferences.error()));
      c_.stop_token.cancel();
      return false;
    }
    // Takes the engine chosen at the start but the model as stored now. An engine changed since
    // then is noticed at the first segment.
    return switch_engine(*preferences, c_.engine, preferences->localWhisperModel);
  }

  // False when the task must end.
  bool switch_engine(const preferences::AppPreferences& preferences, TranscriptionEngine engine,
                     preferences::LocalWhisperModel model) {
    update([&](SessionMetrics& m) {
      m.modelLoading = true;
      m.localTranscription = engine == TranscriptionEngine::localWhisper;
    });
    // The provider is built from the preferences, and the stored engine can differ from the wanted
    // one: a managed session uses openAi whatever is stored.
    auto wanted = preferences;
    wanted.transcriptionEngine = engine;
    using Built = Result<std::shared_ptr<ai::TranscriptionProvider>, lib::AppError>;
    // Built on the blocking pool so that a stop need not wait until a model has loaded.
    auto built = run_blocking_until_cancelled<Built>(
        [&app = *c_.events.app, wanted, credentials = c_.credentials, cloud = c_.cloud_model, managed = c_.managed] {
          return engines::create_transcription_provider(app, wanted, credentials, cloud, managed);
        },
        c_.stop_token);
    // Checked before the result, because an empty result after a stop is no failure to report.
    if (c_.stop_token.is_cancelled()) return false;
    update([](SessionMetrics& m) { m.modelLoading = false; });
    // Still empty without a stop means that the build threw; the branch below then reports it like
    // any other failure.
    if (!built) built = Built(unexpected(lib::internal_error()));
    if (!*built) {
      alert(lib::app_error_text(built->error()));
      c_.stop_token.cancel();
      return false;
    }
    c_.provider = std::move(**built);
    engine_ = engine;
    model_ = model;
    if (engine == TranscriptionEngine::localWhisper) c_.max_segment_ms->store(local_model_segment_ms(model));
    return true;
  }

  // False when the task must end.
  bool transcribe(AudioSegment segment) {
    auto config = assistant::load_assistant_config(*c_.db, *c_.events.app);
    // An unreadable configuration costs only this segment, while unreadable preferences end the
    // session.
    if (!config) {
      alert(lib::app_error_text(config.error()));
      return true;
    }
    auto preferences = preferences::load_app_preferences(*c_.db);
    if (!preferences) {
      alert(lib::app_error_text(preferences.error()));
      c_.stop_token.cancel();
      return false;
    }
    const auto engine = c_.managed ? TranscriptionEngine::openAi : preferences->transcriptionEngine;
    const auto model = preferences->localWhisperModel;
    // The model is compared for cloud engines too, so a change of the local model rebuilds their
    // provider as well.
    if (engine != engine_ || model != model_) {
      if (!switch_engine(*preferences, engine, model)) return false;
    }

    const bool local = engine_ == TranscriptionEngine::localWhisper;
    // Has to come before the length is measured and the audio moved out, since it can extend the
    // segment with audio waiting in the queue.
    const std::uint32_t merged = local ? merge_queued_segments(c_.queue, segment) : 0;
    // At least 1, because it is the divisor of the processing ratio below.
    const std::uint32_t audio_ms = std::max<std::uint32_t>(1, audio::wav_ms(segment.wav));
    if (!local) c_.max_segment_ms->store(config->mode == assistant::AssistantMode::meeting ? 8000 : 25000);

    ai::TranscriptionRequest request;
    if (!local) request.glossary_terms = config->transcriptionTerms;
    // Only loopback audio carries the source language; for the microphone the request names none.
    if (segment.source == audio::CaptureKind::Loopback) {
      if (auto code = assistant::language_code(config->sourceLanguage)) request.language = std::string(*code);
    }
    request.wav = std::make_shared<const std::vector<std::uint8_t>>(std::move(segment.wav));
    request.duration_ms = segment.duration_ms;
    request.source = segment.source;
    if (c_.stop_token.is_cancelled()) return false;

    update([&](SessionMetrics& m) {
      m.transcribing = true;
      m.queuedAudioMs = c_.queue.queued_ms->load();
      m.localMergedSegments += merged;
      if (local) {
        ++m.localSegments;
        m.localAudioMs = base::saturating_add(m.localAudioMs, segment.duration_ms);
      } else {
        ++m.sttRequests;
        m.audioSubmittedMs = base::saturating_add(m.audioSubmittedMs, segment.duration_ms);
      }
    });

    const auto started = std::chrono::steady_clock::now();
    // One id links the interim texts to the empty one that ends them.
    const std::string segment_id = base::new_uuid_v4();
    auto result = c_.provider->transcribe_with_partials(
        std::move(request), c_.stop_token.child(),
        transcript_partial_emit(c_.events.app, segment_id, c_.stop_token, segment.source));
    // The segment's interim text ends, whatever the outcome.
    if (c_.events.app) {
      (void)emit_copilot_event(*c_.events.app, events::TranscriptPartial{segment_id, speaker_role(segment.source), ""});
    }
    update([](SessionMetrics& m) { m.transcribing = false; });
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // Clamped, because 32 bits hold only about 49.7 days of milliseconds.
    const auto stt_ms =
        static_cast<std::uint32_t>(std::min<std::int64_t>(elapsed.count(), std::numeric_limits<std::uint32_t>::max()));

    if (local && result) {
      // The model's own segment length is the floor for the new limit, and the current limit is
      // capped first: 25000 would enter the calculation as 20000.
      const auto floor = local_model_segment_ms(*model_);
      c_.max_segment_ms->store(
          adapt_max_segment_ms(std::min(c_.max_segment_ms->load(), kMaxLocalSegmentMs), floor, stt_ms, audio_ms));
      update([&](SessionMetrics& m) {
        // Above 1 the model is slower than the speech: 9000 ms spent on 6000 ms of audio gives
        // 1.5.
        m.localProcessingRatio = static_cast<float>(stt_ms) / static_cast<float>(audio_ms);
        m.queuedAudioMs = c_.queue.queued_ms->load();
      });
    }

    if (result) {
      // Recorded before the blank check, so a request that yields no text counts towards the
      // latency too.
      update_own_session_status(c_.events, [&](SessionStatus& status) { record_stt_latency(status, stt_ms); });
      if (base::is_blank(result->text)) {
        update([](SessionMetrics& m) {
          ++m.emptyTranscripts;
          m.lastTranscriptEmpty = true;
        });
        return true;
      }
      update([](SessionMetrics& m) { m.lastTranscriptEmpty = false; });
      (void)c_.orchestrator.send(SessionCommand::FinalTranscript{std::move(result->text), transcription_label(*engine_),
                                                                 segment.last_speech_at, stt_ms, segment.source},
                                 c_.stop_token);
    } else if (result.error().kind != ai::ProviderError::Kind::Cancelled) {
      // A cancelled request is not counted as an error. Any other failure loses this segment, and
      // the loop goes on with the next.
      update([](SessionMetrics& m) { ++m.sttErrors; });
      alert(lib::app_error_text(lib::map_provider_error(std::move(result.error()))));
    }
    return true;
  }

  // The orchestrator hears of the end only when the queue ran out; after a stop nothing is sent.
  void end() {
    if (!c_.stop_token.is_cancelled()) {
      (void)c_.orchestrator.send(SessionCommand::TranscriptionFinished{}, c_.stop_token);
    }
  }

  TranscriptionTaskContext c_;
  // Together with model_, records what the provider was built for, so that a difference from the
  // preferences shows that a new one is due.
  std::optional<TranscriptionEngine> engine_;
  std::optional<preferences::LocalWhisperModel> model_;
};

}  // namespace

void transcription_task(TranscriptionTaskContext context) { TranscriptionTask(std::move(context)).run(); }

}  // namespace parlune::session
