#include "session/events/copilot_event.h"

#include <array>

#include "records/ordered_value.h"

namespace parlune::session {

namespace {

constexpr std::array<std::string_view, std::variant_size_v<CopilotEvent>> kTypes = {
    "sessionMetrics",      "sessionState",        "audioMeter",       "vadStatus",         "transcriptPartial",
    "transcriptFinal",     "generationStarted",   "knowledgeRetrieved", "transcriptCorrected", "tokenDelta",
    "generationCompleted", "generationCancelled", "generationFailed", "providerSwitched",  "windowModeChanged",
    "uiAction",            "systemAlert",
};

nlohmann::ordered_json payload_json(const events::WindowModeChanged& event) {
  return records::to_ordered_value(event.mode);
}

template <class Payload>
nlohmann::ordered_json payload_json(const Payload& payload) {
  return records::to_ordered_value(payload);
}

}  // namespace

std::string_view copilot_event_type(const CopilotEvent& event) { return kTypes[event.index()]; }

nlohmann::ordered_json copilot_event_json(const CopilotEvent& event) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["type"] = copilot_event_type(event);
  out["payload"] = std::visit([](const auto& payload) { return payload_json(payload); }, event);
  return out;
}

}  // namespace parlune::session
