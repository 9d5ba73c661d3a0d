/*
 * Covers the helpers that change the shared session status and publish it as events. Each call
 * carries a SessionEventContext with the app, a session id and the status, and
 * emit_session_metrics refuses a context whose id differs from the one stored in the status.
 */
#include "session/events/session_publishing.h"

#include <gtest/gtest.h>

#include "support/test_app.h"

namespace parlune::session {
namespace {

class Publishing : public ::testing::Test {
 protected:
  // The members below get their initial values before this body runs, so status already exists
  // when it is locked here.
  Publishing() { status->lock()->session_id = "s1"; }
  SessionEventContext own() { return SessionEventContext{app, "s1", status}; }

  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  SharedStatus status = std::make_shared<rt::Guarded<SessionStatus>>();
};

TEST_F(Publishing, TheAnswerLimitCountsUpToItAndAnotherSessionIsRefusedSilently) {
  // A limit of 0 means no limit; every accepted call counts one more generation job.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(emit_session_metrics(own(), 0));
  EXPECT_EQ(status->lock()->metrics.generationJobs, 5u);

  status->lock()->metrics.generationJobs = 0;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(emit_session_metrics(own(), 3));
  // With a limit of 3 the fourth call is refused, and the refusal leaves the count at 3.
  EXPECT_FALSE(emit_session_metrics(own(), 3));
  EXPECT_EQ(status->lock()->metrics.generationJobs, 3u);
  EXPECT_EQ(app->events().back().payload["payload"]["metrics"]["generationLimit"], 3);

  const auto before = app->events().size();
  EXPECT_FALSE(emit_session_metrics(SessionEventContext{app, "s0", status}, 0));
  EXPECT_EQ(app->events().size(), before);
}

TEST_F(Publishing, BackpressureFlagsFollowThePauseAndTheDrain) {
  auto queued = std::make_shared<std::atomic<std::uint32_t>>(16500);
  auto [commands, inbox] = session_command_channel();
  pause_for_backpressure(own(), queued, commands, rt::CancellationToken{});
  auto metrics = status->lock()->metrics;
  EXPECT_TRUE(metrics.paused && metrics.backpressurePaused && !metrics.backpressureReady);
  EXPECT_EQ(metrics.queuedAudioMs, 16500u);
  // Pausing changes the status and also sends a SetPaused command to the session's inbox.
  ASSERT_TRUE(std::holds_alternative<SessionCommand::SetPaused>(inbox.try_recv()->message));

  queued->store(900);
  mark_backpressure_ready(own(), queued);
  metrics = status->lock()->metrics;
  // Draining only marks the session as ready; paused stays set, so resuming is a separate step.
  EXPECT_TRUE(metrics.paused && metrics.backpressureReady);
  EXPECT_EQ(metrics.queuedAudioMs, 900u);
}

TEST_F(Publishing, InterimTextGoesOutUnchangedUntilTheSessionStops) {
  rt::CancellationToken stop;
  auto sink = transcript_partial_emit(app, "seg", stop, audio::CaptureKind::Mic);
  // The surrounding spaces must survive; the event below contains them.
  sink("  Hello ");
  sink("");  // only the task's closing announcement may be empty
  stop.cancel();
  sink("late");
  const auto events = app->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload.dump(),
            R"({"type":"transcriptPartial","payload":{"segmentId":"seg","source":"candidate","text":"  Hello "}})");
}

}  // namespace
}  // namespace parlune::session
