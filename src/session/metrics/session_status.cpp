/*
 * Updates the status record from finished work: latency samples enter sliding windows, and the
 * percentiles computed from them are copied into the metrics.
 */
#include "session/metrics/session_status.h"

#include <algorithm>
#include <vector>

namespace parlune::session {

namespace {

// Rounds the rank up in integers. For 10 samples, P50 is (500 + 99) / 100 - 1 = index 4 and P95 is
// 1049 / 100 - 1 = index 9. n must be at least 1, or the subtraction wraps.
std::size_t nearest_rank(std::size_t n, std::size_t percent) { return (n * percent + 99) / 100 - 1; }

}  // namespace

Percentiles push_latency(LatencyWindow& window, std::uint32_t ms) {
  if (window.samples.size() >= LatencyWindow::kCapacity) window.samples.pop_front();
  window.samples.push_back(ms);
  // Sorts a copy, because the window itself must stay in arrival order for pop_front to drop the
  // oldest sample.
  std::vector<std::uint32_t> sorted(window.samples.begin(), window.samples.end());
  std::sort(sorted.begin(), sorted.end());
  return Percentiles{sorted[nearest_rank(sorted.size(), 50)], sorted[nearest_rank(sorted.size(), 95)]};
}

void record_stt_latency(SessionStatus& status, std::uint32_t ms) {
  auto& metrics = status.metrics;
  ++metrics.sttCompleted;
  metrics.lastSttMs = ms;
  const auto p = push_latency(status.stt_latency, ms);
  metrics.sttP50Ms = p.p50;
  metrics.sttP95Ms = p.p95;
}

void record_answer_latency(SessionStatus& status, std::uint32_t ttft_ms, std::optional<std::uint32_t> total_ms) {
  auto& metrics = status.metrics;
  metrics.lastFirstTokenMs = ttft_ms;
  const auto first = push_latency(status.first_token_latency, ttft_ms);
  metrics.firstTokenP50Ms = first.p50;
  metrics.firstTokenP95Ms = first.p95;
  if (!total_ms) return;
  const auto total = push_latency(status.answer_latency, *total_ms);
  metrics.answerP50Ms = total.p50;
  metrics.answerP95Ms = total.p95;
}

void settle_generation_phase(SessionStatus& status, const std::string& request_id, GenerationPhase phase) {
  // A late outcome of a replaced request must not overwrite the phase of the current one.
  if (!status.current_request_id || *status.current_request_id != request_id) return;
  status.metrics.generationPhase = phase;
  if (phase == GenerationPhase::idle) status.current_request_id.reset();
}

}  // namespace parlune::session
