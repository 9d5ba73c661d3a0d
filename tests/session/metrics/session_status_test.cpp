/*
 * Checks the latency percentiles and phase bookkeeping of a session status. Each sample goes
 * through push_latency, which keeps a bounded window in arrival order and returns fresh
 * percentiles; the record functions leave theirs in status.metrics. settle_generation_phase
 * changes the phase only when the id it is given is the current request's.
 */
#include "session/metrics/session_status.h"

#include <gtest/gtest.h>

namespace parlune::session {
namespace {

TEST(LatencyWindow, NearestRankPercentilesOverTheLast200Samples) {
  LatencyWindow window;
  Percentiles p;
  for (std::uint32_t ms = 20; ms >= 1; --ms) p = push_latency(window, ms);  // order does not matter
  // Nearest rank rounds the rank up and picks a real sample: of 20 sorted values, p50 is number 10
  // and p95 number 19.
  EXPECT_EQ(p.p50, 10u);
  EXPECT_EQ(p.p95, 19u);

  LatencyWindow full;
  for (std::uint32_t ms = 1; ms <= 201; ++ms) p = push_latency(full, ms);  // 1 drops out
  EXPECT_EQ(full.samples.size(), 200u);
  EXPECT_EQ(full.samples.front(), 2u);
  // The window now holds 2 to 201, so rank 100 is 101 and rank 190 is 191.
  EXPECT_EQ(p.p50, 101u);
  EXPECT_EQ(p.p95, 191u);

  LatencyWindow one;
  p = push_latency(one, 7);
  EXPECT_EQ(p.p50, 7u);
  EXPECT_EQ(p.p95, 7u);
}

TEST(SessionStatusUpdates, AnswerLatencyWithoutTotalLeavesTheAnswerPercentiles) {
  SessionStatus status;
  record_stt_latency(status, 300);
  EXPECT_EQ(status.metrics.sttCompleted, 1u);
  EXPECT_EQ(status.metrics.lastSttMs, 300u);
  EXPECT_EQ(status.metrics.sttP95Ms, 300u);

  record_answer_latency(status, 80, std::nullopt);
  EXPECT_EQ(status.metrics.lastFirstTokenMs, 80u);
  EXPECT_EQ(status.metrics.firstTokenP50Ms, 80u);
  EXPECT_FALSE(status.metrics.answerP50Ms);
  record_answer_latency(status, 60, 500);
  EXPECT_EQ(status.metrics.answerP50Ms, 500u);
  EXPECT_EQ(status.metrics.firstTokenP50Ms, 60u);
}

TEST(SessionStatusUpdates, PhaseSettlesOnlyForTheCurrentRequest) {
  SessionStatus status;
  settle_generation_phase(status, "a", GenerationPhase::streaming);
  EXPECT_EQ(status.metrics.generationPhase, GenerationPhase::idle);
  status.current_request_id = "a";
  settle_generation_phase(status, "b", GenerationPhase::streaming);
  EXPECT_EQ(status.metrics.generationPhase, GenerationPhase::idle);
  settle_generation_phase(status, "a", GenerationPhase::streaming);
  EXPECT_EQ(status.metrics.generationPhase, GenerationPhase::streaming);
  EXPECT_EQ(status.current_request_id, "a");
  // Settling on idle also clears the current id, while streaming keeps it.
  settle_generation_phase(status, "a", GenerationPhase::idle);
  EXPECT_FALSE(status.current_request_id);
}

}  // namespace
}  // namespace parlune::session
