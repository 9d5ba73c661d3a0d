/*
 * Wraps the metrics in the event envelope and emits it; ordered_json keeps the keys in the order
 * written, with type before payload.
 */
#include "session/metrics/metrics_event.h"

#include "records/ordered_value.h"

namespace parlune::session {

nlohmann::ordered_json session_metrics_event(const SessionMetrics& metrics) {
  return nlohmann::ordered_json{
      {"type", "sessionMetrics"},
      {"payload", {{"metrics", records::to_ordered_value(metrics)}}},
  };
}

Result<void, std::string> emit_metrics_snapshot(lib::AppHandle& app, const SessionMetrics& metrics) {
  return app.emit(kCopilotEvent, session_metrics_event(metrics));
}

}  // namespace parlune::session
