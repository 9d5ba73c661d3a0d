// The session's audio thread "parlune-audio": it turns the system-audio stream
// (and the microphone's, when enabled) into speech segments in the session's
// audio queue, meters both sources (its meter publisher emits the events),
// damps the microphone while the other party talks, follows default devices,
// reconnects lost streams, pauses capture when transcription falls behind and
// flushes unfinished speech when told to stop. It owns the queue's only
// sender: its end closes the queue.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/fsm.h"
#include "audio/resampler.h"
#include "base/doorbell.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "rt/cancellation_token.h"
#include "rt/clock.h"
#include "rt/oneshot.h"
#include "session/audio_queue.h"
#include "session/metrics/session_event_context.h"
#include "session/runtime/meter_publisher.h"
#include "session/runtime/voice_activity.h"
#include "session/session_command.h"

namespace parlune::session {

inline constexpr std::uint32_t kMinSegmentMs = 4000;
inline constexpr std::uint32_t kMaxSegmentMs = 25000;
inline constexpr float kMicDucking = 0.08f;
inline constexpr std::uint64_t kMaxStallFrames = 32;
inline constexpr std::uint32_t kIdleResetMs = 4999;  // a longer idle silence resets the voice model
inline constexpr std::uint32_t kFlushMinMs = 300;
inline constexpr std::size_t kMicReadSamples = 8192;

struct AudioThreadContext {
  SessionEventContext events;
  std::shared_ptr<platform::AudioHost> host;
  std::optional<std::string> loopback_device;  // none: follow the system default
  std::optional<std::string> mic_device;
  bool mic_enabled = false;
  std::shared_ptr<std::atomic<std::uint32_t>> max_segment_ms;
  rt::CancellationToken finish_token;  // ends this thread alone; a child of stop_token
  rt::CancellationToken stop_token;    // ends the whole session
  std::shared_ptr<std::atomic<bool>> paused;
  AudioQueueSender queue;
  SessionCommandSender commands;
  std::optional<rt::OneshotSender<bool>> start_signal;  // true once capture runs; dropped on failure
  VoiceActivityFactory voice_activity = silero_voice_activity();
  const rt::Clock* clock = &rt::steady_clock();
};

// One source's resampler, voice model and segmenter, with the segments the
// queue has not taken yet.
struct SourcePipeline {
  audio::CaptureKind kind = audio::CaptureKind::Loopback;
  audio::FrameResampler resampler;
  std::unique_ptr<VoiceActivity> vad;
  audio::SpeechFsm fsm;
  std::deque<AudioSegment> pending;
  std::vector<audio::AudioFrame> frames;  // one chunk step's frames, kept for their room
  float last_probability = 0;
  std::chrono::steady_clock::time_point last_speech_at;
  std::uint32_t idle_silence_ms = 0;
};

// The thread's body in steps, so that tests can drive it pass by pass.
class AudioLoop {
 public:
  explicit AudioLoop(AudioThreadContext context);

  // Opens the streams and builds the pipelines; on success the start signal
  // gets true, on failure it is dropped.
  Result<void, lib::AppError> set_up();
  // One pass of the loop, without its pause.
  Result<void, lib::AppError> pass();
  // A stop of the audio alone flushes speech in progress; a stopped session drops it.
  Result<void, lib::AppError> finish();
  // set_up, passes until the audio-stop token fires, finish; errors and faults
  // reported to the session.
  void run();

  const AudioThreadContext& context() const { return context_; }

 private:
  Result<void, lib::AppError> paused_pass(bool paused);
  Result<void, lib::AppError> capture_pass();
  Result<void, lib::AppError> follow_default_devices();
  Result<void, lib::AppError> reconnect(audio::CaptureStream& stream, SourcePipeline& pipeline);
  Result<void, lib::AppError> chunk_step(SourcePipeline& pipeline, std::span<const float> samples,
                                         std::uint64_t stall_frames);
  Result<void, lib::AppError> backpressure_check(SourcePipeline& pipeline);
  Result<void, lib::AppError> move_pending(SourcePipeline& pipeline);
  Result<void, lib::AppError> flush(SourcePipeline& pipeline);
  Result<void, lib::AppError> drain(audio::CaptureStream& stream, SourcePipeline& pipeline);
  Result<void, lib::AppError> set_streams_playing(bool playing);
  Result<SourcePipeline, lib::AppError> build_pipeline(audio::CaptureKind kind, std::uint32_t rate,
                                                       std::unique_ptr<VoiceActivity> vad);
  Result<void, lib::AppError> rebuild(SourcePipeline& pipeline, std::uint32_t rate);
  void apply_max_segment();
  void meter(bool paused);
  void wait_for_audio();

  AudioThreadContext context_;
  base::Doorbell doorbell_;  // outlives the streams whose callbacks press it
  std::optional<audio::SessionStreams> streams_;
  std::optional<SourcePipeline> loopback_;
  std::optional<SourcePipeline> mic_;
  std::optional<MeterPublisher> publisher_;  // made once set-up succeeds, with an app to emit to
  bool was_paused_ = false;
  float envelope_ = 0;
  float mic_peak_ = 0;
  float loopback_peak_ = 0;
  std::chrono::steady_clock::time_point last_meter_at_;
  std::chrono::steady_clock::time_point last_device_check_;
};

// Starts "parlune-audio" detached (the end of main waits for it); the system's text when no thread can be made.
Result<void, std::string> spawn_audio_thread(AudioThreadContext context);

}  // namespace parlune::session
