/*
 * Checks when reminders are looked for, how a due one is delivered and which saves are refused.
 * Plans and reminders go into a temporary database; a check picks those due, marks them, tries a
 * native notification and then emits an "interview-reminder" event. Some tests run the scheduler
 * loop on its own thread, others call a single check directly on the test thread. Two clocks are
 * separate: the wall clock is pinned to decide what is due, while the manual clock decides when
 * the loop ticks. The loop borrows the fixture's objects, so it must be cancelled and joined
 * before they go away.
 */
#include "reminders/reminder_scheduler.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/clock.h"
#include "db/interviews.h"
#include "lib/interface_language.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/manual_clock.h"
#include "support/settings_app.h"

namespace parlune::reminders {
namespace {

using namespace std::chrono_literals;
using interviews::InterviewStatus;
using nlohmann::json;

constexpr std::int64_t kNow = 1'800'000'000'000;
constexpr std::int64_t kMinute = 60'000;

TEST(CheckTicks, FirstAtOnceThenOnMultiplesSkippingMissedOnes) {
  const std::chrono::steady_clock::time_point start{1h};
  CheckTicks ticks(start, 30s);
  EXPECT_TRUE(ticks.due(start));
  EXPECT_FALSE(ticks.due(start + 29s));
  // Being 5 ms late still counts as the 30 s tick, and the next stays at 60 s rather than 60.005
  // s, so lateness doesn't add up.
  EXPECT_TRUE(ticks.due(start + 30s + 5ms));
  EXPECT_EQ(ticks.next(), start + 60s);
  // A jump over whole periods (a long check, a machine sleep) is not caught up.
  EXPECT_FALSE(ticks.due(start + 95s));
  // At 95 s the ticks at 60 and 90 s have passed, so the next multiple is 120 s.
  EXPECT_EQ(ticks.next(), start + 120s);
  EXPECT_TRUE(ticks.due(start + 120s));
  EXPECT_EQ(ticks.next(), start + 150s);
}

class ReminderScheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_test_wall_clock(kNow);
    test::seed_profile(app.db, "p");
    app.app->states().add(state);
  }
  // Cancelling must come before the join, or the join would wait on a loop that has no reason to
  // end. The real wall clock returns last, so a running check can't see the time jump. Tests that
  // never started the loop, or joined it themselves, skip the join.
  void TearDown() override {
    state->token.cancel();
    if (loop.joinable()) loop.join();
    base::set_test_wall_clock(std::nullopt);
  }
  // Saves the plan first because reminder_save refuses an unknown plan. The reminder is set 15
  // minutes ahead, so a plan at kNow + 10 minutes is already due.
  void plan(const std::string& id, std::int64_t scheduled_at, InterviewStatus status = InterviewStatus::scheduled) {
    interviews::InterviewPlan p;
    p.id = id;
    p.profileId = "p";
    p.title = "Interview " + id;
    p.scheduledAt = scheduled_at;
    p.status = status;
    ASSERT_TRUE(
        db::save_interview_plan(app.db.repo(), id, "p", std::nullopt, std::nullopt, records::to_json_text(p), 1, 1));
    ASSERT_EQ(
        app.call("reminder_save", {{"reminder", {{"planId", id}, {"enabled", true}, {"minutesBefore", 15}}}}).body,
        "null");
  }
  // Hands out raw pointers to the fixture's state and clock, so whatever uses the result must
  // finish before the fixture is destroyed.
  SchedulerParts parts() {
    return SchedulerParts{app.app, app.db.repo(), app.sessions, state.get(), &clock, kNotificationLimit};
  }
  void start() {
    // Called on the test thread before the loop exists, so the state already knows of a scheduler
    // when start() returns. Cancelling the parent token also stops the child given to the loop.
    state->scheduler_started();
    loop = std::thread([this, token = state->token.child()] { run_reminder_scheduler(parts(), token); });
  }
  std::vector<json> reminders() const {
    std::vector<json> out;
    // Parsing the dump again gives plain json objects, whose comparison ignores key order.
    for (const auto& payload : app.events("interview-reminder")) out.push_back(json::parse(payload.dump()));
    return out;
  }
  platform::memory::MemoryNotifications& notifications() { return app.app->memory().notifications; }
  std::int64_t marked() const {
    return app.db.scalar("SELECT COUNT(*) FROM interview_reminders WHERE notified_for IS NOT NULL");
  }

  test::SettingsApp app;
  std::shared_ptr<ReminderState> state = std::make_shared<ReminderState>();
  testing::ManualClock clock;
  std::thread loop;
};

TEST_F(ReminderScheduler, TheFirstCheckRunsAtOnceAndTheNextOnTheTick) {
  plan("a", kNow + 10 * kMinute);
  start();
  ASSERT_TRUE(app.app->wait_for_events("interview-reminder", 1));
  const auto first = reminders();
  EXPECT_EQ(first[0], json::parse(R"({"planId":"a","title":"Interview a","scheduledAt":)" +
                                  std::to_string(kNow + 10 * kMinute) + R"(,"minutesBefore":15,"nativeSent":true})"));
  // The notification precedes its event, so once the event has been seen this needs no wait of its
  // own.
  ASSERT_EQ(notifications().sent().size(), 1u);
  EXPECT_EQ(notifications().sent()[0].title, "Parlune · Pengingat interview");
  EXPECT_EQ(notifications().sent()[0].body, "Interview a · periksa kesiapan interview");

  // A plan that becomes due waits for the next tick on the clock; its
  // notification speaks the language the pages named meanwhile.
  app.app->states().add(std::make_shared<lib::InterfaceLanguage>(lib::Language::English));
  plan("b", kNow + 12 * kMinute);
  // The wall clock stays at kNow, where "b" is already due; just the manual clock holds it back.
  // 95 s is past the ticks at 30, 60 and 90 s, and the nudge makes the loop look at the clock
  // again.
  clock.advance(95s);
  state->nudge();
  clock.advance(25s);  // 120 s: the tick after the skipped ones
  state->nudge();
  ASSERT_TRUE(app.app->wait_for_events("interview-reminder", 2));
  EXPECT_EQ(reminders()[1]["planId"], "b");
  ASSERT_EQ(notifications().sent().size(), 2u);
  EXPECT_EQ(notifications().sent()[1].title, "Parlune · Interview reminder");
  EXPECT_EQ(notifications().sent()[1].body, "Interview b · check your interview readiness");
  // Checks on request answer once their events are out; each reminder fires once.
  EXPECT_TRUE(state->check_now());
  EXPECT_EQ(reminders().size(), 2u);
  state->token.cancel();
  loop.join();
  // With the loop gone, a request must answer false instead of waiting for a check that will not
  // come.
  EXPECT_FALSE(state->check_now());
}

TEST_F(ReminderScheduler, NotificationsComeFirstAndFailuresStillGiveTheEvent) {
  plan("a", kNow + 5 * kMinute);
  plan("b", kNow + 1 * kMinute);
  std::vector<std::size_t> events_seen_at_notify;
  notifications().on_notify([&] { events_seen_at_notify.push_back(app.events("interview-reminder").size()); });
  notifications().fail_with("no notification service");
  ASSERT_TRUE(run_reminder_check(parts(), state->token));
  const auto given = reminders();
  ASSERT_EQ(given.size(), 2u);
  // None before the first notification and one before the second: each reminder's event goes out
  // before the next reminder is notified.
  EXPECT_EQ(events_seen_at_notify, (std::vector<std::size_t>{0, 1}));
  // Compared as a set, since the test doesn't fix which plan is given first.
  std::set<std::string> plans{given[0]["planId"], given[1]["planId"]};
  EXPECT_EQ(plans, (std::set<std::string>{"a", "b"}));
  EXPECT_FALSE(given[0]["nativeSent"]);
  EXPECT_FALSE(given[1]["nativeSent"]);
}

TEST_F(ReminderScheduler, AHungNotificationServiceIsLeftAfterTheLimit) {
  plan("a", kNow);
  notifications().delay_by(5s);
  // Measured on the real steady clock, because the manual clock never moves here.
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_reminder_check(parts(), state->token));
  EXPECT_GE(std::chrono::steady_clock::now() - began, kNotificationLimit);
  ASSERT_EQ(reminders().size(), 1u);
  EXPECT_FALSE(reminders()[0]["nativeSent"]);
}

TEST_F(ReminderScheduler, AShutdownMidCheckDropsTheEventAndLeavesTheRestMarked) {
  plan("a", kNow + kMinute);
  plan("b", kNow + 2 * kMinute);
  // Cancels from inside the first notification, between the sending and its event. Both rows are
  // marked by then, so marking covers the whole batch before delivery begins, and the second plan
  // is never notified.
  notifications().on_notify([&] { state->token.cancel(); });
  EXPECT_FALSE(run_reminder_check(parts(), state->token));
  EXPECT_EQ(notifications().sent().size(), 1u);
  EXPECT_TRUE(reminders().empty());
  EXPECT_EQ(marked(), 2);
}

TEST_F(ReminderScheduler, ACheckWaitsForTheLiveSessionLock) {
  start();
  // Without this wait the loop's first check could deliver "a" before the lock is taken.
  // Afterwards the manual clock stands still, so no tick delivers it either.
  ASSERT_TRUE(state->check_now());  // the scheduler is past its first check
  plan("a", kNow);
  std::atomic<bool> answered{false};
  std::thread asking;
  {
    // The guard lives for this block. Joining the asking thread inside it would deadlock, as that
    // thread waits for a check that needs this lock.
    auto held = app.sessions->active_session_id.lock();
    asking = std::thread([&] {
      state->check_now();
      answered = true;
    });
    std::this_thread::sleep_for(100ms);  // an observation window, not a synchronisation
    EXPECT_FALSE(answered.load());
    EXPECT_TRUE(reminders().empty());
  }
  asking.join();
  EXPECT_EQ(reminders().size(), 1u);
}

TEST_F(ReminderScheduler, SaveChecksComeInOrder) {
  plan("sched", kNow + kMinute);
  // Built by hand because the plan() helper would also enable a reminder, which is refused for a
  // draft.
  interviews::InterviewPlan draft;
  draft.id = "draft";
  draft.profileId = "p";
  ASSERT_TRUE(db::save_interview_plan(app.db.repo(), "draft", "p", std::nullopt, std::nullopt,
                                      records::to_json_text(draft), 1, 1));
  const auto save = [&](const std::string& id, bool enabled, int minutes) {
    return app.call("reminder_save", {{"reminder", {{"planId", id}, {"enabled", enabled}, {"minutesBefore", minutes}}}})
        .body;
  };
  const auto refusal = [](const char* details) {
    // Ordered json keeps the keys as written, so the dump can be compared with the response body
    // as a string.
    return nlohmann::ordered_json{{"code", "Validation"}, {"messageId", "error.internal"}, {"details", details}}.dump();
  };
  // The minutes are checked before the plan is looked up: 20 is not an allowed value, so that
  // error wins although the plan is missing too.
  EXPECT_EQ(save("missing", true, 20), refusal("Pilih pengingat 5, 10, 15, 30 atau 60 menit."));
  EXPECT_EQ(save("missing", false, 15), refusal("Simpan rencana terlebih dahulu."));
  EXPECT_EQ(save("draft", true, 15), refusal("Simpan rencana dengan status Terjadwal dan waktu interview dahulu."));
  // Status and time matter just for an enabled reminder, so a draft can store a disabled one.
  EXPECT_EQ(save("draft", false, 60), "null");
  const auto listed = json::parse(app.call("reminder_list").body);
  // "sched" and "draft" are listed; the refused saves for "missing" left no row.
  EXPECT_EQ(listed.size(), 2u);
}

}  // namespace
}  // namespace parlune::reminders
