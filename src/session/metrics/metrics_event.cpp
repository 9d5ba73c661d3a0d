#include "session/metrics/metrics_event.h"

#include "records/codec.h"

namespace parlune::session {

nlohmann::ordered_json session_metrics_event(const SessionMetrics& metrics) {
  return nlohmann::ordered_json{
      {"type", "sessionMetrics"},
      {"payload", {{"metrics", nlohmann::ordered_json::parse(records::to_json_text(metrics))}}},
  };
}

Result<void, std::string> emit_metrics_snapshot(lib::AppHandle& app, const SessionMetrics& metrics) {
  return app.emit(kCopilotEvent, session_metrics_event(metrics));
}

}  // namespace parlune::session
