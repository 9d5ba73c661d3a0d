// The speech segmenter: cuts one source's 16 kHz frames into utterances from
// their speech probabilities, with a pre-roll, an adaptive hang-over and
// forced splits of very long speech.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "audio/frame.h"
#include "audio/pause_history.h"

namespace parlune::audio {

enum class FsmState { Idle, Speech, Trailing };

struct SpeechSegment {
  std::vector<float> samples;  // 16 kHz mono
  std::uint32_t duration_ms = 0;
};

struct FsmStarted {};
struct FsmPaused {};   // 320 ms of silence inside a segment; the hang-over runs
struct FsmResumed {};  // speech came back while the hang-over ran
using FsmEvent = std::variant<FsmStarted, FsmPaused, FsmResumed, SpeechSegment>;

// The most recent frames seen while idle, oldest first; never more than ten.
struct Preroll {
  static constexpr std::size_t capacity = 10;
  std::array<AudioFrame, capacity> frames{};
  std::size_t oldest = 0;
  std::size_t count = 0;
};

struct SpeechFsm {
  Preroll preroll;
  std::vector<float> buffer;  // the segment under way
  PauseHistory pause_history = pause_history_new();
  std::uint32_t max_segment_ms = 25000;
  std::uint32_t start_count = 0;  // consecutive idle frames at or above 0.5
  std::uint32_t silence_ms = 0;   // silence inside the segment under way
  std::uint32_t segment_ms = 0;   // length of the segment under way, pre-roll included
  FsmState state = FsmState::Idle;
};

// What a finished capture leaves behind: the open segment's samples and its
// length with any trailing silence still counted.
struct UnfinishedSpeech {
  std::vector<float> samples;
  std::uint32_t segment_ms = 0;
};

inline constexpr float kStartProbability = 0.5f;
inline constexpr float kSpeechProbability = 0.35f;

SpeechFsm speech_fsm_new();

std::optional<FsmEvent> speech_fsm_step(SpeechFsm& fsm, const AudioFrame& frame, float probability);

// Takes the open segment, if any; the segmenter is idle afterwards.
std::optional<UnfinishedSpeech> speech_fsm_finish(SpeechFsm& fsm);

}  // namespace parlune::audio
