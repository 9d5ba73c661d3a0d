// "copilot-event", the one event through which the live session reaches the
// pages: seventeen variants, each written as {type, payload}, the payload's
// keys in the order of its fields. The variant order is the wire's index order.
// The JSON forms are declared beside the writer, in copilot_event.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/capture_kind.h"
#include "audio/speaker_role_record.h"
#include "knowledge/retrieved_passage_record.h"
#include "lib/app_error.h"
#include "os/window_mode_record.h"
#include "session/cancel_reason_record.h"
#include "session/generation_mode_record.h"
#include "session/metrics/session_metrics_record.h"
#include "session/session_state_record.h"

namespace parlune::session {

inline constexpr std::string_view kCopilotEvent = "copilot-event";

enum class ProviderLayer { vad, stt, llm, vision };

enum class AlertLevel { info, warn, error };

enum class SystemAlertCode {
  deviceDisconnected,
  keyringUnavailable,
  modelFallback,
  highCpu,
  stealthFailed,
  overrun,
  generic
};

enum class UiActionKind {
  dataWiped,
  scrollUp,
  scrollDown,
  increaseTextSize,
  decreaseTextSize,
  temporaryInteractiveOn,
  temporaryInteractiveOff,
  focusSettings,
  toggleGhost,
  toggleStealth,
  toggleHidden,
  forceAnswer,
  showStealthPattern,
  hideStealthPattern,
};

// The one mapping of a capture source to the side of the conversation.
constexpr audio::SpeakerRole speaker_role(audio::CaptureKind kind) {
  return kind == audio::CaptureKind::Mic ? audio::SpeakerRole::candidate : audio::SpeakerRole::interviewer;
}

namespace events {

struct SessionMetricsChanged {
  SessionMetrics metrics;
};

struct SessionStateChanged {
  SessionState state = SessionState::stopped;
};

struct AudioMeter {
  float micRms = 0;
  float loopbackRms = 0;
  float speechProbability = 0;
  std::uint32_t speechBufferedMs = 0;
};

// Declared for the variant order; nothing sends it.
struct VadStatus {
  audio::SpeakerRole source = audio::SpeakerRole::interviewer;
  bool speaking = false;
};

struct TranscriptPartial {
  std::string segmentId;
  audio::SpeakerRole source = audio::SpeakerRole::interviewer;
  std::string text;
};

struct TranscriptFinal {
  std::string segmentId;
  std::uint32_t turnSeq = 0;
  audio::SpeakerRole source = audio::SpeakerRole::interviewer;
  std::string text;
  std::uint32_t sttMs = 0;
  std::string provider;
};

struct GenerationStarted {
  std::string requestId;
  std::uint32_t turnSeq = 0;
  GenerationMode mode = GenerationMode::teleprompter;
  std::string provider;
  std::string model;
  bool speculative = false;
};

struct KnowledgeRetrieved {
  std::string requestId;
  std::vector<knowledge::RetrievedPassage> sources;
};

struct TranscriptCorrected {
  std::uint32_t turnSeq = 0;
  std::string text;
};

struct TokenDelta {
  std::string requestId;
  std::uint32_t seq = 0;
  std::string delta;
};

struct GenerationCompleted {
  std::string requestId;
  std::uint32_t ttftMs = 0;
  std::uint32_t totalMs = 0;
};

struct GenerationCancelled {
  std::string requestId;
  CancelReason reason = CancelReason::userCancel;
};

struct GenerationFailed {
  std::string requestId;
  lib::AppError error;  // details left out when absent
};

struct ProviderSwitched {
  ProviderLayer layer = ProviderLayer::llm;
  std::string from;
  std::string to;
  std::string reason;
};

struct WindowModeChanged {
  os::WindowMode mode;
};

struct UiAction {
  UiActionKind action = UiActionKind::scrollUp;
};

struct SystemAlert {
  AlertLevel level = AlertLevel::error;
  SystemAlertCode code = SystemAlertCode::generic;
  std::string message;
};

}  // namespace events

using CopilotEvent =
    std::variant<events::SessionMetricsChanged, events::SessionStateChanged, events::AudioMeter, events::VadStatus,
                 events::TranscriptPartial, events::TranscriptFinal, events::GenerationStarted,
                 events::KnowledgeRetrieved, events::TranscriptCorrected, events::TokenDelta,
                 events::GenerationCompleted, events::GenerationCancelled, events::GenerationFailed,
                 events::ProviderSwitched, events::WindowModeChanged, events::UiAction, events::SystemAlert>;

// The variant's `type`: "sessionMetrics", "sessionState", "audioMeter", ...
std::string_view copilot_event_type(const CopilotEvent& event);

// {"type": ..., "payload": {...}}
nlohmann::ordered_json copilot_event_json(const CopilotEvent& event);

}  // namespace parlune::session
