/*
 * Transcribes one WAV segment with the loaded Whisper engine. transcribe packs the request into a
 * job, hands it to a blocking worker and waits for either the reply or the cancellation token. The
 * worker checks the audio format, decodes while it holds the engine's state, joins the segment
 * texts and filters the result. A cancelled caller returns at once, so the job owns or shares
 * everything the worker may still use after that.
 */
#include "local_stt/local_transcription.h"

#include <whisper.h>

#include <algorithm>
#include <exception>
#include <thread>

#include "ai/stt/filter.h"
#include "audio/wav_reader.h"
#include "base/utf8.h"
#include "local_stt/local_model_texts.h"
#include "rt/oneshot.h"
#include "rt/task_pool.h"

namespace parlune::local_stt {

namespace {

using ai::ProviderError;
using TranscriptionOutcome = Result<ai::TranscriptionResult, ProviderError>;

// Shares the audio and the engine and keeps its own token, so the decode never depends on the
// caller's stack.
struct TranscriptionJob {
  std::optional<std::string> language;
  std::shared_ptr<const std::vector<std::uint8_t>> wav;
  std::uint32_t duration_ms = 0;
  audio::CaptureKind source = audio::CaptureKind::Loopback;
  std::shared_ptr<LocalWhisperEngine> engine;
  rt::CancellationToken token;
};

// whisper.cpp polls this during a decode and gives up when it returns true.
bool abort_when_cancelled(void* token) { return static_cast<const rt::CancellationToken*>(token)->is_cancelled(); }

TranscriptionOutcome whisper_transcribe_blocking(const TranscriptionJob& job) {
  static const std::vector<std::uint8_t> kNoBytes;
  // A missing buffer is read as zero bytes, which avoids dereferencing null and leaves the verdict
  // to read_wav.
  auto wav = audio::read_wav(job.wav ? *job.wav : kNoBytes);
  if (!wav) return unexpected(ProviderError::bad_response(wav.error()));
  const audio::WavFormat& format = wav->format;
  // Nothing here resamples or mixes channels, so audio in another format is refused instead of
  // being decoded at the wrong speed.
  if (format.channels != 1 || format.sample_rate != 16000 || format.bits_per_sample != 16) {
    return unexpected(ProviderError::bad_response(texts::kAudioNotPcm16k));
  }
  auto samples = audio::wav_samples_as_float(*wav);
  if (!samples) return unexpected(ProviderError::bad_response(samples.error()));

  // The callback reports its own errors through this variable; errors of with_state itself arrive
  // in decoded.
  std::optional<ProviderError> failure;
  std::string text;
  auto decoded = job.engine->with_state([&](whisper_context* context, whisper_state* state) {
    // The token may have fired while the job waited for a worker or for the engine.
    if (job.token.is_cancelled()) {
      failure = ProviderError::cancelled();
      return;
    }
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.greedy.best_of = 1;
    params.n_threads = decode_threads(std::thread::hardware_concurrency());
    // The pointer stays valid through the decode because job owns the string.
    params.language = job.language ? job.language->c_str() : nullptr;  // none: detected
    params.translate = false;
    // The state is reused between segments; without this, text from an earlier one could steer the
    // next.
    params.no_context = true;
    params.no_timestamps = true;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.abort_callback = abort_when_cancelled;
    // The cast only satisfies the void* parameter; the callback turns it back to const and just
    // reads the token.
    params.abort_callback_user_data = const_cast<rt::CancellationToken*>(&job.token);

    if (samples->empty()) {
      // The library would "succeed" and leave the last segment's text in place.
      failure = ProviderError::bad_response("whisper.cpp cannot decode an empty sample list");
      return;
    }
    const int code =
        whisper_full_with_state(context, state, params, samples->data(), static_cast<int>(samples->size()));
    // After an abort the segment count is stale: read nothing.
    if (job.token.is_cancelled()) {
      failure = ProviderError::cancelled();
      return;
    }
    // Checked after the token, so a decode stopped by cancellation is not reported as an engine
    // failure.
    if (code != 0) {
      failure = ProviderError::bad_response("whisper.cpp decoding failed with code " + std::to_string(code));
      return;
    }
    const int segments = whisper_full_n_segments_from_state(state);
    for (int i = 0; i < segments; ++i) {
      const char* segment = whisper_full_get_segment_text_from_state(state, i);
      // Building a string_view from a null pointer is undefined, so a null segment becomes empty
      // text.
      const std::string_view piece = segment == nullptr ? std::string_view() : std::string_view(segment);
      // One malformed segment fails the whole transcription; no partial text is returned.
      if (!base::is_valid_utf8(piece)) {
        failure = ProviderError::bad_response("segment text is not valid UTF-8");
        return;
      }
      text.append(piece);  // segments carry their own leading spaces
    }
  });
  if (!decoded) return unexpected(std::move(decoded.error()));
  if (failure) return unexpected(std::move(*failure));
  return ai::TranscriptionResult{ai::stt::filter_transcript(text, job.duration_ms, std::nullopt, std::nullopt),
                                 std::nullopt, std::nullopt, job.source, ai::TranscriptionEngine::localWhisper};
}

}  // namespace

// 0 gives 2, 1 gives 1, 4 gives 3 and 16 gives 4. Zero is handled first because the unsigned
// subtraction would wrap and select 4 threads.
int decode_threads(unsigned logical_processors) {
  if (logical_processors == 0) return 2;
  if (logical_processors == 1) return 1;
  return static_cast<int>(std::min(logical_processors - 1, 4U));
}

Result<ai::TranscriptionResult, ProviderError> LocalTranscriptionProvider::transcribe(
    ai::TranscriptionRequest request, rt::CancellationToken token) const {
  // An already cancelled request takes no worker.
  if (token.is_cancelled()) return unexpected(ProviderError::cancelled());
  TranscriptionJob job{
      std::move(request.language), std::move(request.wav), request.duration_ms, request.source, engine_, token};
  auto [reply, outcome] = rt::oneshot<TranscriptionOutcome>();
  rt::spawn_blocking(
      [job = std::move(job), reply = std::make_shared<rt::OneshotSender<TranscriptionOutcome>>(std::move(reply))] {
        try {
          reply->send(whisper_transcribe_blocking(job));
        } catch (const std::exception& failure) {
          // Passes the exception's text to the waiting caller instead of letting it escape into
          // the pool.
          reply->send(unexpected(ProviderError::bad_response(failure.what())));
        }
      });
  auto result = outcome.recv(token);
  if (result) return std::move(*result);
  // The worker may still be decoding at this point; its late reply is no longer received.
  if (result.error() == rt::RecvError::Cancelled) return unexpected(ProviderError::cancelled());
  // Reached when the sender is gone without having sent anything.
  return unexpected(ProviderError::bad_response("local transcription worker ended without a result"));
}

}  // namespace parlune::local_stt
