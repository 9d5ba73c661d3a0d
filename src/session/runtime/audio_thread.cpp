/*
 * Captures system audio and, when opened, the microphone, and cuts the speech in them into WAV
 * segments for a queue that can refuse them. In each capture pass a source is read, resampled into
 * frames, scored for speech and stepped through a segmenter; a segment the queue has no room for
 * waits in the pipeline's pending list. set_up must succeed before the first pass, and finish
 * flushes the remaining speech after the last. Errors return as results to run, which reports them
 * and ends the loop. The shared pause flag is read at every pass and also set here under
 * backpressure.
 */
#include "session/runtime/audio_thread.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "audio/wav.h"
#include "base/thread_name.h"
#include "lib/error_conversions.h"
#include "rt/detached_threads.h"
#include "session/events/session_alerts.h"
#include "session/events/session_publishing.h"
#include "session/session_texts.h"

namespace parlune::session {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr float kSpeechThreshold = audio::kSpeechProbability;
constexpr milliseconds kMeterInterval{100};
constexpr milliseconds kDeviceCheckInterval{2000};
// Without audio the loop still passes every two frames' time: a stall's silent
// frames, meters and device checks need no finer pace.
constexpr milliseconds kIdleWake{2 * audio::kFrameMs};
// A pass reads up to three frames' time of system audio: a frame and what came late.
constexpr std::size_t kLoopbackReadMs = 3 * audio::kFrameMs;

lib::AppError failure(std::string text) { return lib::pipeline_error(std::move(text)); }

lib::AppError capture_failure(const audio::CaptureError& error) { return failure(audio::capture_error_text(error)); }

// Converts the read time into samples at the device's own rate, 48 per millisecond at 48000 Hz,
// with kFrameSamples as the lower bound.
std::size_t loopback_read_samples(std::uint32_t rate) {
  return std::max<std::size_t>(rate * kLoopbackReadMs / 1000, audio::kFrameSamples);
}

}  // namespace

// Both timers start at the present, so the first meter and the first device check come after a
// full interval.
AudioLoop::AudioLoop(AudioThreadContext context) : context_(std::move(context)) {
  const auto now = context_.clock->now();
  last_meter_at_ = now;
  last_device_check_ = now;
}

// A voice model passed in is reset and reused; a null one makes the context load a new model. On
// failure a passed model is destroyed with the argument, so after a failed rebuild the old
// pipeline has no model left and must not be stepped again.
Result<SourcePipeline, lib::AppError> AudioLoop::build_pipeline(audio::CaptureKind kind, std::uint32_t rate,
                                                                std::unique_ptr<VoiceActivity> vad) {
  auto resampler = audio::create_resampler(rate);
  if (!resampler) return unexpected(failure(audio::resample_error_text(resampler.error())));
  if (vad) {
    vad->reset();
  } else {
    auto loaded = context_.voice_activity();
    if (!loaded) return unexpected(failure(loaded.error()));
    vad = std::move(*loaded);
  }
  SourcePipeline pipeline;
  pipeline.kind = kind;
  pipeline.resampler = std::move(*resampler);
  pipeline.vad = std::move(vad);
  pipeline.fsm = audio::speech_fsm_new();
  // Room for the longest stall plus one microphone read, which spares chunk_step reallocations
  // while it fills the buffer.
  pipeline.frames.reserve(kMaxStallFrames + kMicReadSamples / audio::kFrameSamples);
  pipeline.last_speech_at = context_.clock->now();
  return pipeline;
}

// Keeps the loaded voice model, reset, with a fresh resampler and segmenter.
Result<void, lib::AppError> AudioLoop::rebuild(SourcePipeline& pipeline, std::uint32_t rate) {
  auto fresh = build_pipeline(pipeline.kind, rate, std::move(pipeline.vad));
  if (!fresh) return unexpected(fresh.error());
  // Replaces the whole pipeline, including its pending segments and the speech held in the
  // segmenter. That is why paused_pass flushes before it rebuilds. The new segmenter also needs
  // the configured segment limit applied again.
  pipeline = std::move(*fresh);
  apply_max_segment();
  return {};
}

// Runs at the start of every pass, so a changed setting reaches both segmenters without a rebuild.
// The clamp keeps a value outside kMinSegmentMs to kMaxSegmentMs from reaching them.
void AudioLoop::apply_max_segment() {
  const auto max_ms = std::clamp(context_.max_segment_ms->load(), kMinSegmentMs, kMaxSegmentMs);
  if (loopback_) loopback_->fsm.max_segment_ms = max_ms;
  if (mic_) mic_->fsm.max_segment_ms = max_ms;
}

Result<void, lib::AppError> AudioLoop::set_up() {
  auto result = [&]() -> Result<void, lib::AppError> {
    auto streams =
        audio::open_session_streams(context_.host, context_.loopback_device, context_.mic_device, context_.mic_enabled);
    if (!streams) return unexpected(capture_failure(streams.error()));
    streams_ = std::move(*streams);
    auto loopback = build_pipeline(audio::CaptureKind::Loopback, streams_->loopback.sample_rate, nullptr);
    if (!loopback) return unexpected(loopback.error());
    loopback_ = std::move(*loopback);
    if (streams_->mic) {
      auto mic = build_pipeline(audio::CaptureKind::Mic, streams_->mic->sample_rate, nullptr);
      if (!mic) return unexpected(mic.error());
      mic_ = std::move(*mic);
    }
    apply_max_segment();
    if (context_.events.app) publisher_.emplace(context_.events, context_.queue.queued_ms);
    return {};
  }();
  // Sends true on success alone, but the signal is released on both outcomes.
  if (result && context_.start_signal) context_.start_signal->send(true);
  context_.start_signal.reset();
  return result;
}

// Uses paused_pass when the flag is set now or was set at the previous pass, so both pausing and
// resuming run through its transition code. The pass that resumes therefore reads no audio yet;
// capture starts with the one after it.
Result<void, lib::AppError> AudioLoop::pass() {
  apply_max_segment();
  const bool paused = context_.paused->load();
  auto outcome = (was_paused_ || paused) ? paused_pass(paused) : capture_pass();
  // Stores the value read at the start of the pass. If backpressure sets the flag during
  // capture_pass, this still becomes false, and the next pass sees a change and runs the pausing
  // steps.
  was_paused_ = paused;
  return outcome;
}

Result<void, lib::AppError> AudioLoop::set_streams_playing(bool playing) {
  auto apply = [&](audio::CaptureStream& stream) {
    return playing ? audio::play_capture_stream(stream) : audio::pause_capture_stream(stream);
  };
  if (auto done = apply(streams_->loopback); !done) return unexpected(capture_failure(done.error()));
  if (streams_->mic) {
    if (auto done = apply(*streams_->mic); !done) return unexpected(capture_failure(done.error()));
  }
  return {};
}

// Reads what the stream still holds after it was paused, until a read comes back empty or the
// session stops. The stall count is passed as 0, so no silent frames are added, and pending
// segments move to the queue after each chunk.
Result<void, lib::AppError> AudioLoop::drain(audio::CaptureStream& stream, SourcePipeline& pipeline) {
  while (!context_.stop_token.is_cancelled()) {
    const auto chunk = audio::read_capture_chunk(stream, kMicReadSamples, context_.clock->now());
    if (chunk.samples.empty()) break;
    if (auto stepped = chunk_step(pipeline, chunk.samples, 0); !stepped) return stepped;
    if (auto moved = move_pending(pipeline); !moved) return moved;
  }
  return {};
}

Result<void, lib::AppError> AudioLoop::paused_pass(bool paused) {
  const bool changed = paused != was_paused_;
  if (changed) {
    if (auto switched = set_streams_playing(!paused); !switched) return switched;
  }
  // The order matters: the streams are already paused, so draining comes to an end, and it
  // precedes the flush so that the last samples still belong to the segment being closed.
  if (changed && paused) {
    if (auto drained = drain(streams_->loopback, *loopback_); !drained) return drained;
    if (mic_) {
      if (auto drained = drain(*streams_->mic, *mic_); !drained) return drained;
    }
    if (auto flushed = flush(*loopback_); !flushed) return flushed;
    if (mic_) {
      if (auto flushed = flush(*mic_); !flushed) return flushed;
    }
    // Comes after both flushes have succeeded, so the speech from before the pause is dealt with
    // by then.
    mark_backpressure_ready(context_.events, context_.queue.queued_ms);
  }
  // Rebuilding on pausing and again on resuming keeps audio from before and after the pause out of
  // one segment, and clears the voice model's memory of it.
  if (changed) {
    if (auto rebuilt = rebuild(*loopback_, streams_->loopback.sample_rate); !rebuilt) return rebuilt;
    if (mic_) {
      if (auto rebuilt = rebuild(*mic_, streams_->mic->sample_rate); !rebuilt) return rebuilt;
    }
  }
  meter(paused);
  return {};
}

Result<void, lib::AppError> AudioLoop::follow_default_devices() {
  const auto now = context_.clock->now();
  if (now - last_device_check_ < kDeviceCheckInterval) return {};
  last_device_check_ = now;
  auto follow = [&](audio::CaptureStream& stream, SourcePipeline& pipeline) -> Result<void, lib::AppError> {
    // A failed lookup or a missing default device leaves the current stream in use instead of
    // ending the loop.
    auto current = audio::default_device_name(*context_.host, stream.kind);
    if (!current || !*current || **current == stream.device_name) return {};
    spdlog::info("Default {} device changed to '{}'; following it", audio::capture_kind_name(stream.kind), **current);
    auto fresh = audio::open_capture_stream(context_.host, stream.kind, std::nullopt);
    if (!fresh) return unexpected(capture_failure(fresh.error()));
    stream = std::move(*fresh);
    // The new device may run at another rate, so the resampler has to be rebuilt with the stream's
    // new sample_rate.
    return rebuild(pipeline, stream.sample_rate);
  };
  // Streams not marked as opened on the default device stay where they are when the default
  // changes.
  if (streams_->loopback_on_default) {
    if (auto followed = follow(streams_->loopback, *loopback_); !followed) return followed;
  }
  if (streams_->mic && streams_->mic_on_default) {
    if (auto followed = follow(*streams_->mic, *mic_); !followed) return followed;
  }
  return {};
}

// A true result means the stream was reopened, possibly at another rate, so the pipeline is
// rebuilt; false leaves the pipeline and its held speech untouched.
Result<void, lib::AppError> AudioLoop::reconnect(audio::CaptureStream& stream, SourcePipeline& pipeline) {
  auto reopened = audio::reconnect_capture_stream(stream, context_.clock->now());
  if (!reopened) return unexpected(capture_failure(reopened.error()));
  if (*reopened) return rebuild(pipeline, stream.sample_rate);
  return {};
}

// Follows and reopens devices before reading, so the samples and the pipeline's resampler belong
// to the same stream. System audio is stepped before the microphone because the ducking below
// depends on its segmenter state and envelope.
Result<void, lib::AppError> AudioLoop::capture_pass() {
  if (auto followed = follow_default_devices(); !followed) return followed;
  if (auto repaired = reconnect(streams_->loopback, *loopback_); !repaired) return repaired;
  if (streams_->mic) {
    if (auto repaired = reconnect(*streams_->mic, *mic_); !repaired) return repaired;
  }

  const auto now = context_.clock->now();
  auto& loopback = streams_->loopback;
  const auto system = audio::read_capture_chunk(loopback, loopback_read_samples(loopback.sample_rate), now);
  // Rises at once and decays by a quarter per silent pass: after a level of 0.4, silence gives 0.3
  // and then 0.225. Short gaps between words therefore do not lift the ducking immediately.
  envelope_ = system.rms > envelope_ ? system.rms : 0.75f * envelope_ + 0.25f * system.rms;
  if (auto stepped = chunk_step(*loopback_, system.samples, system.zero_frames); !stepped) return stepped;
  if (auto checked = backpressure_check(*loopback_); !checked) return checked;

  float mic_rms = 0;
  if (streams_->mic) {
    const auto chunk = audio::read_capture_chunk(*streams_->mic, kMicReadSamples, now);
    mic_rms = chunk.rms;
    // Lowers the microphone while system speech is under way and clearly louder. With an envelope
    // of 0.2 the limit is 0.12, so a microphone level of 0.1 is ducked and 0.15 is not. The meter
    // keeps the level from before ducking.
    if (loopback_->fsm.state != audio::FsmState::Idle && 0.6f * envelope_ > chunk.rms) {
      for (float& sample : chunk.samples) sample *= kMicDucking;
    }
    if (auto stepped = chunk_step(*mic_, chunk.samples, chunk.zero_frames); !stepped) return stepped;
    if (auto checked = backpressure_check(*mic_); !checked) return checked;
  }
  mic_peak_ = std::max(mic_peak_, mic_rms);
  loopback_peak_ = std::max(loopback_peak_, system.rms);
  meter(false);
  return {};
}

// Posts at most once per kMeterInterval. The peaks gather the loudest level of the passes in
// between and start again from zero after each post, so a short sound still shows up.
void AudioLoop::meter(bool paused) {
  const auto now = context_.clock->now();
  if (now < last_meter_at_ || now - last_meter_at_ < kMeterInterval) return;
  if (publisher_) {
    publisher_->post(events::AudioMeter{mic_peak_, loopback_peak_, paused ? 0.0f : loopback_->last_probability,
                                        loopback_->fsm.segment_ms});
  }
  mic_peak_ = 0;
  loopback_peak_ = 0;
  last_meter_at_ = now;
}

Result<void, lib::AppError> AudioLoop::chunk_step(SourcePipeline& pipeline, std::span<const float> samples,
                                                  std::uint64_t stall_frames) {
  std::vector<audio::AudioFrame>& frames = pipeline.frames;
  frames.clear();
  if (!samples.empty()) {
    if (auto pushed = audio::resample_push(pipeline.resampler, samples, frames); !pushed) {
      return unexpected(failure(audio::resample_error_text(pushed.error())));
    }
  }
  // Silent frames stand in for audio a stalled device did not deliver, so the segmenter's time
  // moves on and an open segment can end. The cap bounds the work of one pass after a long stall.
  frames.resize(frames.size() + std::min(stall_frames, kMaxStallFrames), audio::AudioFrame{});

  for (const auto& frame : frames) {
    auto probability = pipeline.vad->predict(frame);
    if (!probability) return unexpected(failure(probability.error()));
    const float p = *probability;
    const auto now = context_.clock->now();
    pipeline.last_probability = p;
    // A finished segment carries this time, so the silence that closed it does not make the speech
    // look later than it was.
    if (p >= kSpeechThreshold) pipeline.last_speech_at = now;
    if (p < kSpeechThreshold && pipeline.fsm.state == audio::FsmState::Idle) {
      pipeline.idle_silence_ms += audio::kFrameMs;
      // Long idle silence resets the voice model, and the count starts over, so continued silence
      // resets it again after the same span. A speech frame or an open segment clears the count,
      // so no reset falls inside speech.
      if (pipeline.idle_silence_ms > kIdleResetMs) {
        pipeline.vad->reset();
        pipeline.idle_silence_ms = 0;
      }
    } else {
      pipeline.idle_silence_ms = 0;
    }

    auto event = audio::speech_fsm_step(pipeline.fsm, frame, p);
    if (!event) continue;
    if (std::holds_alternative<audio::FsmStarted>(*event) || std::holds_alternative<audio::FsmResumed>(*event)) {
      // A busy orchestrator loses this hint; the session goes on.
      auto sent = context_.commands.try_send(SessionCommand::SpeechStarted{pipeline.kind});
      if (!sent && sent.error() == rt::SendError::Closed) return unexpected(failure(rt::to_text(sent.error())));
    } else if (auto* segment = std::get_if<audio::SpeechSegment>(&*event)) {
      AudioSegment cut{audio::encode_wav(segment->samples), pipeline.last_speech_at, segment->duration_ms,
                       pipeline.kind};
      // Once one segment waits, later ones line up behind it; offering them to the queue directly
      // could put them ahead of older speech.
      if (!pipeline.pending.empty()) {
        pipeline.pending.push_back(std::move(cut));
        continue;
      }
      auto offered = try_enqueue_segment(context_.queue, std::move(cut));
      if (!offered) {
        // A closed queue ends the loop. On other refusals the segment comes back inside the error
        // and is kept for backpressure_check to deliver.
        if (offered.error().reason == EnqueueRefusal::Closed) return unexpected(failure("channel closed"));
        pipeline.pending.push_back(std::move(offered.error().segment));
      }
    }
  }
  return {};
}

// Delivers the waiting segments oldest first through enqueue_segment, which takes the stop token,
// unlike the single attempt in chunk_step. An error ends the loop, so the segment already taken
// from the list is not put back.
Result<void, lib::AppError> AudioLoop::move_pending(SourcePipeline& pipeline) {
  while (!pipeline.pending.empty()) {
    auto segment = std::move(pipeline.pending.front());
    pipeline.pending.pop_front();
    if (auto queued = enqueue_segment(context_.queue, std::move(segment), context_.stop_token); !queued) {
      return unexpected(queued.error());
    }
  }
  return {};
}

Result<void, lib::AppError> AudioLoop::backpressure_check(SourcePipeline& pipeline) {
  if (pipeline.pending.empty() || context_.stop_token.is_cancelled()) return {};
  // Capture stops before move_pending works off the backlog, so the devices add no new audio
  // meanwhile. The flag set next makes the following pass run the pausing steps, which drain and
  // flush both sources.
  if (auto stopped = set_streams_playing(false); !stopped) return stopped;
  context_.paused->store(true);
  pause_for_backpressure(context_.events, context_.queue.queued_ms, context_.commands, context_.stop_token);
  if (context_.events.app) {
    (void)emit_copilot_event(*context_.events.app, events::SystemAlert{AlertLevel::warn, SystemAlertCode::generic,
                                                                       texts::kBackpressureAlert});
  }
  return move_pending(pipeline);
}

Result<void, lib::AppError> AudioLoop::flush(SourcePipeline& pipeline) {
  // Pending segments are older than the speech still held in the segmenter, so they go first.
  if (auto moved = move_pending(pipeline); !moved) return moved;
  auto held = audio::speech_fsm_finish(pipeline.fsm);
  if (!held || held->samples.empty()) return {};
  // Samples to milliseconds: at a rate of 16000, for example, 8000 samples would be 500 ms.
  // Remainders shorter than kFlushMinMs are dropped instead of queued.
  const auto held_ms = static_cast<std::uint32_t>(held->samples.size() * 1000 / audio::kPipelineRate);
  if (held_ms < kFlushMinMs) return {};
  AudioSegment segment{audio::encode_wav(held->samples), pipeline.last_speech_at, held_ms, pipeline.kind};
  return enqueue_segment(context_.queue, std::move(segment), context_.stop_token);
}

// A cancelled stop token skips the flush and drops the held speech. Ending through the finish
// token alone still delivers it.
Result<void, lib::AppError> AudioLoop::finish() {
  if (context_.stop_token.is_cancelled() || !loopback_) return {};
  if (auto flushed = flush(*loopback_); !flushed) return flushed;
  if (mic_) return flush(*mic_);
  return {};
}

// Asks each ring to press the shared doorbell once it holds enough samples for the next frame, so
// whichever source is ready first wakes the loop. The timeout keeps passes going when no device
// delivers.
void AudioLoop::wait_for_audio() {
  streams_->loopback.ring.wake_at(audio::samples_until_frame(loopback_->resampler), doorbell_);
  if (mic_) streams_->mic->ring.wake_at(audio::samples_until_frame(mic_->resampler), doorbell_);
  (void)doorbell_.wait_for(kIdleWake);
}

void AudioLoop::run() {
  try {
    // Registered before set_up and held for the whole run, so a finish request wakes a waiting
    // loop at once instead of after kIdleWake.
    const auto stop_wakes = context_.finish_token.on_cancel([this] { doorbell_.press(); });
    auto outcome = set_up();
    while (outcome && !context_.finish_token.is_cancelled()) {
      outcome = pass();
      if (outcome) wait_for_audio();
    }
    publisher_.reset();  // the meters end with the loop
    // Flushes after a regular end only; after an error a pipeline may be half rebuilt. A failure
    // in finish itself is reported below like one from a pass.
    if (outcome) outcome = finish();
    if (!outcome) {
      spdlog::error("Audio thread ended: {}", lib::app_error_text(outcome.error()));
      report_session_error(outcome.error(), context_.stop_token, context_.events.app.get());
    }
  } catch (const std::exception& fault) {
    spdlog::error("Audio thread fault: {}", fault.what());
    if (context_.events.app) emit_system_alert(*context_.events.app, texts::kAudioFaultAlert);
    // With the audio thread gone the session has no input, so the shared stop token is cancelled
    // once the alert is out.
    context_.stop_token.cancel();
  } catch (...) {
    spdlog::error("Audio thread fault");
    if (context_.events.app) emit_system_alert(*context_.events.app, texts::kAudioFaultAlert);
    context_.stop_token.cancel();
  }
}

// The context is moved out of its shared holder on the new thread, so the closure can run just
// once. The loop object is built and destroyed on that thread too, and the returned result tells
// whether the thread could be started, not how the capture went.
Result<void, std::string> spawn_audio_thread(AudioThreadContext context) {
  auto shared = std::make_shared<AudioThreadContext>(std::move(context));
  return rt::spawn_detached([shared = std::move(shared)] {
    base::name_current_thread("parlune-audio");
    AudioLoop loop(std::move(*shared));
    loop.run();
  });
}

}  // namespace parlune::session
