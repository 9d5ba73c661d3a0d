/*
 * Cuts a stream of frames into speech segments with three states. Idle keeps the latest frames as
 * pre-roll until three likely ones in a row open a segment, Speech grows the buffer and counts
 * silence, and Trailing waits out the hang-over to resume or close. `segment_ms` must stay in step
 * with the buffer. Pauses feed the pause history, which sets the next hang-over.
 */
#include "audio/fsm.h"

#include <algorithm>
#include <utility>

namespace parlune::audio {
namespace {

constexpr std::uint32_t kPausedAfterMs = 319;  // "more than 319": ten silent frames
constexpr std::uint32_t kMinSegmentMs = 300;
constexpr std::size_t kSplitKeepSamples = 3200;  // 200 ms carried into the continuation

void preroll_push(Preroll& preroll, const AudioFrame& frame) {
  if (preroll.count == Preroll::capacity) {
    preroll.frames[preroll.oldest] = frame;
    preroll.oldest = (preroll.oldest + 1) % Preroll::capacity;
  } else {
    preroll.frames[(preroll.oldest + preroll.count) % Preroll::capacity] = frame;
    ++preroll.count;
  }
}

void append(std::vector<float>& buffer, const AudioFrame& frame) {
  buffer.insert(buffer.end(), frame.begin(), frame.end());
}

void reset_counters(SpeechFsm& fsm) {
  fsm.start_count = 0;
  fsm.silence_ms = 0;
  fsm.segment_ms = 0;
}

std::optional<FsmEvent> step_idle(SpeechFsm& fsm, const AudioFrame& frame, float p) {
  // Pushed before the test, so the three frames that open a segment reach the buffer through the
  // pre-roll.
  preroll_push(fsm.preroll, frame);
  if (p < kStartProbability) {
    fsm.start_count = 0;
    return std::nullopt;
  }
  if (++fsm.start_count < 3) return std::nullopt;

  fsm.state = FsmState::Speech;
  fsm.start_count = 0;
  fsm.silence_ms = 0;
  fsm.buffer.clear();
  Preroll& preroll = fsm.preroll;
  for (std::size_t i = 0; i < preroll.count; ++i) {
    append(fsm.buffer, preroll.frames[(preroll.oldest + i) % Preroll::capacity]);
  }
  fsm.segment_ms = kFrameMs * static_cast<std::uint32_t>(preroll.count);
  // The pre-roll is spent: the next segment must not reach back before this one.
  preroll.oldest = 0;
  preroll.count = 0;
  return FsmStarted{};
}

// Cuts off all but the last 200 ms and leaves the state at Speech. From a full pre-roll the 25000
// ms limit is met at 782 frames, 25024 ms or 400384 samples: 397184 go out as 24824 ms, and 3200
// stay with `segment_ms` at 200.
SpeechSegment forced_split(SpeechFsm& fsm) {
  const std::size_t n = fsm.buffer.size();
  const std::size_t keep = std::min(n, kSplitKeepSamples);
  const std::size_t cut = n - keep;
  const auto cut_end = fsm.buffer.begin() + static_cast<std::ptrdiff_t>(cut);
  SpeechSegment segment{std::vector<float>(fsm.buffer.begin(), cut_end),
                        static_cast<std::uint32_t>(cut * 1000 / kPipelineRate)};
  fsm.buffer.erase(fsm.buffer.begin(), cut_end);
  fsm.segment_ms = static_cast<std::uint32_t>(keep / 16);
  fsm.silence_ms = 0;
  return segment;
}

std::optional<FsmEvent> step_speech(SpeechFsm& fsm, const AudioFrame& frame, float p) {
  append(fsm.buffer, frame);
  fsm.segment_ms += kFrameMs;
  if (fsm.segment_ms >= fsm.max_segment_ms) return forced_split(fsm);
  // Lower than the 0.5 that opens or resumes a segment, so a frame at 0.4 keeps speech going but
  // cannot start it.
  if (p < kSpeechProbability) {
    fsm.silence_ms += kFrameMs;
    if (fsm.silence_ms > kPausedAfterMs) {
      fsm.state = FsmState::Trailing;
      return FsmPaused{};
    }
    return std::nullopt;
  }
  if (fsm.silence_ms > 0) {
    record_pause(fsm.pause_history, fsm.silence_ms);
    fsm.silence_ms = 0;
  }
  return std::nullopt;
}

std::optional<FsmEvent> step_trailing(SpeechFsm& fsm, const AudioFrame& frame, float p) {
  append(fsm.buffer, frame);
  fsm.segment_ms += kFrameMs;
  fsm.silence_ms += kFrameMs;
  if (p >= kStartProbability) {
    fsm.state = FsmState::Speech;
    record_pause(fsm.pause_history, fsm.silence_ms);
    fsm.silence_ms = 0;
    return FsmResumed{};
  }
  // `silence_ms` still holds the 320 ms counted in Speech, so a hang-over of 640 ms closes after
  // ten more frames.
  if (fsm.silence_ms < fsm.pause_history.hangover_ms) return std::nullopt;

  fsm.state = FsmState::Idle;
  record_pause(fsm.pause_history, fsm.silence_ms);
  std::vector<float> samples = std::exchange(fsm.buffer, {});
  // The duration leaves out the closing silence, though the samples keep it. A segment opened by a
  // three-frame pre-roll and followed by silence alone has 96 ms and is dropped without an event.
  const std::uint32_t speech_ms = fsm.segment_ms > fsm.silence_ms ? fsm.segment_ms - fsm.silence_ms : 0;
  reset_counters(fsm);
  if (speech_ms < kMinSegmentMs) return std::nullopt;
  return SpeechSegment{std::move(samples), speech_ms};
}

}  // namespace

SpeechFsm speech_fsm_new() { return SpeechFsm{}; }

std::optional<FsmEvent> speech_fsm_step(SpeechFsm& fsm, const AudioFrame& frame, float probability) {
  switch (fsm.state) {
    case FsmState::Idle: return step_idle(fsm, frame, probability);
    case FsmState::Speech: return step_speech(fsm, frame, probability);
    case FsmState::Trailing: return step_trailing(fsm, frame, probability);
  }
  return std::nullopt;
}

// Unlike a closing hang-over, this drops nothing for being short and records no pause.
std::optional<UnfinishedSpeech> speech_fsm_finish(SpeechFsm& fsm) {
  if (fsm.state == FsmState::Idle || fsm.buffer.empty()) {
    fsm.state = FsmState::Idle;
    return std::nullopt;
  }
  UnfinishedSpeech speech{std::exchange(fsm.buffer, {}), fsm.segment_ms};
  reset_counters(fsm);
  fsm.state = FsmState::Idle;
  return speech;
}

}  // namespace parlune::audio
