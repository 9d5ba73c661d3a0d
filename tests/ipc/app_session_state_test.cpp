/*
 * Exercises the state shared between the application and its current session: slots for the
 * session's id, command sender and cancellation tokens, a status record, and the target that
 * receives events. The tests fill these by hand in place of a running session and check what
 * sending a command, replacing the target or changing metrics does. The last two cover the JSON
 * form of a metrics event and a signal with several waiters.
 */
#include "app_session/app_session_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "session/events/copilot_event.h"
#include "support/test_app.h"

namespace parlune::app_session {
namespace {

using session::SessionCommand;

TEST(AppSessionState, BeforeAnySessionOnlyTheEventTargetIsFilled) {
  auto app = std::make_shared<testing::TestApp>();
  AppSessionState state(app);
  EXPECT_FALSE(*state.active_session_id.lock());
  EXPECT_FALSE(*state.command_sender.lock());
  EXPECT_FALSE(*state.stop_token.lock());
  EXPECT_FALSE(*state.finish_token.lock());
  EXPECT_FALSE(*state.finished_token.lock());
  EXPECT_FALSE(state.capture_paused->load());
  EXPECT_FALSE(state.shutting_down.load());
  EXPECT_FALSE(state.update_installing.load());
  EXPECT_EQ(state.status->lock()->session_id, "");
  EXPECT_EQ(state.status->lock()->metrics, session::SessionMetrics{});
  EXPECT_FALSE(state.finalizing());
  EXPECT_EQ(state.event_handle(), app);
  EXPECT_EQ(state.window_mode.lock()->mode.bgOpacity, 0.88f);
  EXPECT_FALSE(state.overlay_dock.lock()->docked);
}

// The two ways of sending report trouble differently. send_command gives NoActiveSession both for
// an empty slot and for a closed channel; send_holding_sender_lock gives an empty result for the
// first and an inner SendError::Closed for the second.
TEST(AppSessionState, SendingReachesOnlyARunningSession) {
  AppSessionState state(std::make_shared<testing::TestApp>());
  const auto none = lib::AppError{lib::ErrorKind::NoActiveSession, "error.no_active_session", std::nullopt};
  EXPECT_EQ(state.send_command(SessionCommand::ForceAnswer{}), unexpected(none));
  EXPECT_FALSE(state.send_holding_sender_lock(SessionCommand::Stop{}));

  auto [sender, receiver] = session::session_command_channel();
  *state.command_sender.lock() = std::move(sender);
  EXPECT_TRUE(state.send_command(SessionCommand::SetPaused{true}));
  const auto held = state.send_holding_sender_lock(SessionCommand::SetGenerationEnabled{true});
  ASSERT_TRUE(held);
  EXPECT_TRUE(*held);
  // try_recv does not wait, so both commands must be queued by now. They are read in sending
  // order; std::get would throw if they came out the other way round.
  auto first = receiver.try_recv();
  auto second = receiver.try_recv();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(std::get<SessionCommand::SetPaused>(first->message).paused);
  EXPECT_TRUE(std::get<SessionCommand::SetGenerationEnabled>(second->message).enabled);

  receiver.close();  // the orchestrator's loop has ended; the slot is not cleared yet
  EXPECT_EQ(state.send_command(SessionCommand::ForceAnswer{}), unexpected(none));
  const auto closed = state.send_holding_sender_lock(SessionCommand::Stop{});
  ASSERT_TRUE(closed);
  EXPECT_EQ(*closed, unexpected(rt::SendError::Closed));
}

TEST(AppSessionState, EventTargetDoesNotKeepTheApplicationAlive) {
  auto app = std::make_shared<testing::TestApp>();
  AppSessionState state(app);
  auto other = std::make_shared<testing::TestApp>();
  *state.event_target.lock() = other;  // attach_events replaces it
  EXPECT_EQ(state.event_handle(), other);
  // This drops the last strong reference. The handle must then be null, and must not fall back to
  // the first target, which is still alive.
  other.reset();
  EXPECT_EQ(state.event_handle(), nullptr);
}

// Metrics change only for the record's own session; the copy goes out after the lock.
TEST(SessionEventContext, OwnSessionRule) {
  auto app = std::make_shared<testing::TestApp>();
  AppSessionState state(app);
  // Two empty ids are equal and still do not match: without a session there is nothing to update.
  const struct {
    const char* record;
    const char* context;
    bool applied;
  } cases[] = {
      {"", "", false}, {"", "session-1", false}, {"session-2", "session-1", false}, {"session-1", "session-1", true}};
  for (const auto& c : cases) {
    state.status->lock()->session_id = c.record;
    state.status->lock()->metrics.sttErrors = 0;
    // Counted anew for each case, so an event from an earlier one cannot pass for a new one.
    const auto before = app->events().size();
    const session::SessionEventContext context{app, c.context, state.status};
    EXPECT_EQ(session::update_own_session_metrics(context, [](session::SessionMetrics& m) { m.sttErrors = 7; }),
              c.applied)
        << c.record << " / " << c.context;
    EXPECT_EQ(state.status->lock()->metrics.sttErrors, c.applied ? 7u : 0u);
    ASSERT_EQ(app->events().size(), before + (c.applied ? 1 : 0));
    if (c.applied) {
      // The outer payload is the recorded event's JSON; the inner one is the body that stands
      // beside "type" in it.
      EXPECT_EQ(app->events().back().payload["payload"]["metrics"]["sttErrors"], 7);
    }
  }
}

TEST(SessionMetricsEvent, EveryKeyInOrderWithNullForAbsentNumbers) {
  session::SessionMetrics metrics;
  // nlohmann keeps a NaN as a number and turns it into null only when dumping, so is_null() below
  // holds only if the writer stores null itself.
  metrics.localProcessingRatio = std::nanf("");
  metrics.lastSttMs = 120;
  const auto event = session::copilot_event_json(session::events::SessionMetricsChanged{metrics});
  EXPECT_EQ(event["type"], "sessionMetrics");
  const auto& written = event["payload"]["metrics"];
  // A metric added or removed changes this count. The first and last keys pin the order, which a
  // plain nlohmann::json object would replace with an alphabetical one.
  ASSERT_EQ(written.size(), 35u);
  EXPECT_EQ(written.begin().key(), "localTranscription");
  EXPECT_EQ((--written.end()).key(), "finalizing");
  EXPECT_TRUE(written["localProcessingRatio"].is_null());
  EXPECT_TRUE(written["sttP50Ms"].is_null());
  EXPECT_TRUE(written["answerP95Ms"].is_null());
  EXPECT_EQ(written["lastSttMs"], 120);
  EXPECT_EQ(written["generationPhase"], "idle");
}

TEST(WakeSignal, WakesOnlyTheWaitersThatExist) {
  rt::WakeSignal signal;
  signal.notify_all();  // nobody waits: lost
  // Listening starts here, after the notification, so the wait must time out; a deadline of now
  // makes it return at once.
  const auto late = signal.listen();
  EXPECT_FALSE(late.wait_until(std::chrono::steady_clock::now()));

  const auto first = signal.listen();
  const auto second = signal.listen();
  // Both listeners exist before the thread starts, so the notification may come before or during
  // the waits. The ten seconds are just an upper limit.
  std::jthread notifier([&] { signal.notify_all(); });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  EXPECT_TRUE(first.wait_until(limit));
  EXPECT_TRUE(second.wait_until(limit));
}

}  // namespace
}  // namespace parlune::app_session
