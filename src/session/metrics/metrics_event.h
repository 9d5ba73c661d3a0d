// The sessionMetrics variant of "copilot-event": a copy of the metrics, taken
// under the status lock and sent after it is released.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/app_handle.h"
#include "base/result.h"
#include "session/metrics/session_metrics.h"

namespace parlune::session {

inline constexpr std::string_view kCopilotEvent = "copilot-event";

// {"type":"sessionMetrics","payload":{"metrics":{...}}}
nlohmann::ordered_json session_metrics_event(const SessionMetrics& metrics);

Result<void, std::string> emit_metrics_snapshot(lib::AppHandle& app, const SessionMetrics& metrics);

}  // namespace parlune::session
