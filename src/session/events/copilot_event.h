// "copilot-event", the one event through which the live session reaches the
// pages: seventeen variants, each written as {type, payload}, the payload's
// keys in the order of its fields. The variant order is the wire's index order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/capture_kind.h"
#include "audio/speaker_role.h"
#include "knowledge/retrieved_passage.h"
#include "lib/app_error.h"
#include "os/window_mode.h"
#include "records/record.h"
#include "session/cancel_reason.h"
#include "session/generation_mode.h"
#include "session/metrics/session_metrics.h"
#include "session/session_state.h"

namespace parlune::session {

inline constexpr std::string_view kCopilotEvent = "copilot-event";

enum class ProviderLayer { vad, stt, llm, vision };
PARLUNE_ENUM(ProviderLayer, vad, stt, llm, vision)

enum class AlertLevel { info, warn, error };
PARLUNE_ENUM(AlertLevel, info, warn, error)

enum class SystemAlertCode { deviceDisconnected, keyringUnavailable, modelFallback, highCpu, stealthFailed, overrun, generic };
PARLUNE_ENUM(SystemAlertCode, deviceDisconnected, keyringUnavailable, modelFallback, highCpu, stealthFailed, overrun,
             generic)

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
PARLUNE_ENUM(UiActionKind, dataWiped, scrollUp, scrollDown, increaseTextSize, decreaseTextSize, temporaryInteractiveOn,
             temporaryInteractiveOff, focusSettings, toggleGhost, toggleStealth, toggleHidden, forceAnswer,
             showStealthPattern, hideStealthPattern)

// The one mapping of a capture source to the side of the conversation.
constexpr audio::SpeakerRole speaker_role(audio::CaptureKind kind) {
  return kind == audio::CaptureKind::Mic ? audio::SpeakerRole::candidate : audio::SpeakerRole::interviewer;
}

namespace events {

struct SessionMetricsChanged {
  SessionMetrics metrics;
};
PARLUNE_RECORD(SessionMetricsChanged, metrics)

struct SessionStateChanged {
  SessionState state = SessionState::stopped;
};
PARLUNE_RECORD(SessionStateChanged, state)

struct AudioMeter {
  float micRms = 0;
  float loopbackRms = 0;
  float speechProbability = 0;
  std::uint32_t speechBufferedMs = 0;
};
PARLUNE_RECORD(AudioMeter, micRms, loopbackRms, speechProbability, speechBufferedMs)

// Declared for the variant order; nothing sends it.
struct VadStatus {
  audio::SpeakerRole source = audio::SpeakerRole::interviewer;
  bool speaking = false;
};
PARLUNE_RECORD(VadStatus, source, speaking)

struct TranscriptPartial {
  std::string segmentId;
  audio::SpeakerRole source = audio::SpeakerRole::interviewer;
  std::string text;
};
PARLUNE_RECORD(TranscriptPartial, segmentId, source, text)

struct TranscriptFinal {
  std::string segmentId;
  std::uint32_t turnSeq = 0;
  audio::SpeakerRole source = audio::SpeakerRole::interviewer;
  std::string text;
  std::uint32_t sttMs = 0;
  std::string provider;
};
PARLUNE_RECORD(TranscriptFinal, segmentId, turnSeq, source, text, sttMs, provider)

struct GenerationStarted {
  std::string requestId;
  std::uint32_t turnSeq = 0;
  GenerationMode mode = GenerationMode::teleprompter;
  std::string provider;
  std::string model;
  bool speculative = false;
};
PARLUNE_RECORD(GenerationStarted, requestId, turnSeq, mode, provider, model, speculative)

struct KnowledgeRetrieved {
  std::string requestId;
  std::vector<knowledge::RetrievedPassage> sources;
};
PARLUNE_RECORD(KnowledgeRetrieved, requestId, sources)

struct TranscriptCorrected {
  std::uint32_t turnSeq = 0;
  std::string text;
};
PARLUNE_RECORD(TranscriptCorrected, turnSeq, text)

struct TokenDelta {
  std::string requestId;
  std::uint32_t seq = 0;
  std::string delta;
};
PARLUNE_RECORD(TokenDelta, requestId, seq, delta)

struct GenerationCompleted {
  std::string requestId;
  std::uint32_t ttftMs = 0;
  std::uint32_t totalMs = 0;
};
PARLUNE_RECORD(GenerationCompleted, requestId, ttftMs, totalMs)

struct GenerationCancelled {
  std::string requestId;
  CancelReason reason = CancelReason::userCancel;
};
PARLUNE_RECORD(GenerationCancelled, requestId, reason)

struct GenerationFailed {
  std::string requestId;
  lib::AppError error;  // details left out when absent
};
PARLUNE_RECORD(GenerationFailed, requestId, error)

struct ProviderSwitched {
  ProviderLayer layer = ProviderLayer::llm;
  std::string from;
  std::string to;
  std::string reason;
};
PARLUNE_RECORD(ProviderSwitched, layer, from, to, reason)

struct WindowModeChanged {
  os::WindowMode mode;
};

struct UiAction {
  UiActionKind action = UiActionKind::scrollUp;
};
PARLUNE_RECORD(UiAction, action)

struct SystemAlert {
  AlertLevel level = AlertLevel::error;
  SystemAlertCode code = SystemAlertCode::generic;
  std::string message;
};
PARLUNE_RECORD(SystemAlert, level, code, message)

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
