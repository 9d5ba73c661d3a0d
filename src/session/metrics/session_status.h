// The live status record behind the status slot of the shared session state:
// which session it describes, the latency windows, the answer request whose
// phase the metrics show, and the metrics themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "session/metrics/session_metrics_record.h"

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

struct Percentiles {
  std::uint32_t p50 = 0;
  std::uint32_t p95 = 0;
};

// Appends a sample (dropping the oldest beyond the capacity) and answers the
// nearest-rank P50 and P95: the sorted sample at index ceil(n * P / 100) - 1.
Percentiles push_latency(LatencyWindow& window, std::uint32_t ms);

// The changes below run under the status lock, held by the caller.
void record_stt_latency(SessionStatus& status, std::uint32_t ms);
// A total only when the answer completed.
void record_answer_latency(SessionStatus& status, std::uint32_t ttft_ms, std::optional<std::uint32_t> total_ms);
// Only for the request the phase describes; idle also forgets that request.
void settle_generation_phase(SessionStatus& status, const std::string& request_id, GenerationPhase phase);

}  // namespace parlune::session
