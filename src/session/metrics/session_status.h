// The live status record behind the status slot of the shared session state:
// which session it describes, the latency windows, the answer request whose
// phase the metrics show, and the metrics themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "session/metrics/session_metrics.h"

namespace parlune::session {

// The most recent latency samples in milliseconds, oldest first.
struct LatencyWindow {
  static constexpr std::size_t kCapacity = 200;
  std::deque<std::uint32_t> samples;
};

struct SessionStatus {
  std::string session_id;  // empty while no session has set the record
  LatencyWindow stt_latency;
  LatencyWindow first_token_latency;
  LatencyWindow answer_latency;
  std::optional<std::string> current_request_id;
  SessionMetrics metrics;
};

}  // namespace parlune::session
