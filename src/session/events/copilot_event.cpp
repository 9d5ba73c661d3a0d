/*
 * Builds the JSON of a copilot event from the declarations of its enums and payload structs. The
 * variant's index picks the type name from kTypes, while std::visit picks the payload_json
 * overload that writes the content. A new variant therefore needs a name at the matching position
 * in kTypes and, unless it gets its own overload, a record declaration.
 */
#include "session/events/copilot_event.h"

#include <array>

#include "records/ordered_value.h"
#include "records/record.h"

namespace parlune::session {

PARLUNE_ENUM(ProviderLayer, vad, stt, llm, vision)
PARLUNE_ENUM(AlertLevel, info, warn, error)
PARLUNE_ENUM(SystemAlertCode, deviceDisconnected, keyringUnavailable, modelFallback, highCpu, stealthFailed, overrun,
             generic)
PARLUNE_ENUM(UiActionKind, dataWiped, scrollUp, scrollDown, increaseTextSize, decreaseTextSize, temporaryInteractiveOn,
             temporaryInteractiveOff, focusSettings, toggleGhost, toggleStealth, toggleHidden, forceAnswer,
             showStealthPattern, hideStealthPattern)

namespace events {

// WindowModeChanged has no record among these, since its own payload_json overload writes it.
PARLUNE_RECORD(SessionMetricsChanged, metrics)
PARLUNE_RECORD(SessionStateChanged, state)
PARLUNE_RECORD(AudioMeter, micRms, loopbackRms, speechProbability, speechBufferedMs)
PARLUNE_RECORD(VadStatus, source, speaking)
PARLUNE_RECORD(TranscriptPartial, segmentId, source, text)
PARLUNE_RECORD(TranscriptFinal, segmentId, turnSeq, source, text, sttMs, provider)
PARLUNE_RECORD(GenerationStarted, requestId, turnSeq, mode, provider, model, speculative)
PARLUNE_RECORD(KnowledgeRetrieved, requestId, sources)
PARLUNE_RECORD(TranscriptCorrected, turnSeq, text)
PARLUNE_RECORD(TokenDelta, requestId, seq, delta)
PARLUNE_RECORD(GenerationCompleted, requestId, ttftMs, totalMs)
PARLUNE_RECORD(GenerationCancelled, requestId, reason)
PARLUNE_RECORD(GenerationFailed, requestId, error)
PARLUNE_RECORD(ProviderSwitched, layer, from, to, reason)
PARLUNE_RECORD(UiAction, action)
PARLUNE_RECORD(SystemAlert, level, code, message)

}  // namespace events

namespace {

// Must follow the order of CopilotEvent. One name too many fails to compile, but a missing one
// leaves an empty view at the end and swapped ones mislabel events silently.
constexpr std::array<std::string_view, std::variant_size_v<CopilotEvent>> kTypes = {
    "sessionMetrics",      "sessionState",     "audioMeter",          "vadStatus",
    "transcriptPartial",   "transcriptFinal",  "generationStarted",   "knowledgeRetrieved",
    "transcriptCorrected", "tokenDelta",       "generationCompleted", "generationCancelled",
    "generationFailed",    "providerSwitched", "windowModeChanged",   "uiAction",
    "systemAlert",
};

// The payload is the mode's own value, with no "mode" key around it. Overload resolution prefers
// this non-template function to the template below.
nlohmann::ordered_json payload_json(const events::WindowModeChanged& event) {
  return records::to_ordered_value(event.mode);
}

template <class Payload>
nlohmann::ordered_json payload_json(const Payload& payload) {
  return records::to_ordered_value(payload);
}

}  // namespace

// The event must hold a value: a valueless variant's index lies far outside the table.
std::string_view copilot_event_type(const CopilotEvent& event) { return kTypes[event.index()]; }

// The ordered object keeps insertion order, so type comes before payload. A TokenDelta of "r1", 3
// and "hi" gives {"type":"tokenDelta","payload":{"requestId":"r1","seq":3,"delta":"hi"}}.
nlohmann::ordered_json copilot_event_json(const CopilotEvent& event) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["type"] = copilot_event_type(event);
  out["payload"] = std::visit([](const auto& payload) { return payload_json(payload); }, event);
  return out;
}

}  // namespace parlune::session
