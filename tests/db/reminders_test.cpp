/*
 * Checks when an interview reminder is handed out, and that it is handed out once. A test saves a
 * plan, attaches a reminder with a lead time in minutes, and then asks for what is due at a chosen
 * moment, so no real clock is involved. Taking a reminder marks it, which makes the order of the
 * calls to due part of each test. The plan has to be saved before its reminder.
 */
#include "db/productivity/reminders.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "db/interviews.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using interviews::InterviewPlan;
using interviews::InterviewStatus;
using productivity::InterviewReminder;

// Times in these tests are in milliseconds, while lead times are in minutes.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kStart = 1'000'000'000;

class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override { test::seed_profile(db, "p"); }

  // Saving an id that already exists replaces the plan, which the test on moving a plan relies on.
  // A failed assertion in here leaves only this helper, and the calling test goes on.
  void plan(const std::string& id, std::optional<std::int64_t> scheduled_at,
            InterviewStatus status = InterviewStatus::scheduled) {
    InterviewPlan p;
    p.id = id;
    p.profileId = "p";
    p.title = "Interview " + id;
    p.scheduledAt = scheduled_at;
    p.status = status;
    ASSERT_TRUE(save_interview_plan(db.repo(), id, "p", std::nullopt, std::nullopt, records::to_json_text(p), 1, 1));
  }
  // Changes the database: a reminder returned here is marked as given, so a second call with the
  // same time normally returns nothing.
  std::vector<std::string> due(std::int64_t now) {
    auto taken = take_due_reminders(db.repo(), now);
    EXPECT_TRUE(taken) << display(taken.error());
    std::vector<std::string> ids;
    for (const auto& r : *taken) ids.push_back(r.planId);
    return ids;
  }
  test::TempDatabase db;
};

TEST_F(RemindersTest, DueOnceFromTheLeadTimeUntilFiveMinutesAfterTheStart) {
  struct Case {
    const char* name;
    std::int64_t now;
    bool due;
  };
  // Both ends of the window count as due. With a start of 1,000,000,000 and a lead of 15 minutes,
  // it runs from 999,100,000 to 1,000,300,000.
  const Case cases[] = {
      {"one ms before the window", kStart - 15 * kMinute - 1, false},
      {"the window opens", kStart - 15 * kMinute, true},
      {"4 minutes after the start", kStart + 4 * kMinute, true},
      {"the window closes", kStart + 300'000, true},
      {"one ms after the window", kStart + 300'001, false},
      {"6 minutes after the start", kStart + 6 * kMinute, false},
  };
  for (const Case& c : cases) {
    // Clears the mark left by the previous case. On the first pass there is no such plan, and the
    // call still has to succeed.
    ASSERT_TRUE(delete_interview_plan(db.repo(), "a"));  // with its reminder
    plan("a", kStart);
    ASSERT_TRUE(save_reminder(db.repo(), {"a", true, 15}));
    EXPECT_EQ(due(c.now), c.due ? std::vector<std::string>{"a"} : std::vector<std::string>{}) << c.name;
    EXPECT_TRUE(due(c.now).empty()) << c.name << ": given once";
  }
}

TEST_F(RemindersTest, TheReminderCarriesThePlansTitleAndStart) {
  plan("a", kStart);
  ASSERT_TRUE(save_reminder(db.repo(), {"a", true, 30}));
  auto taken = *take_due_reminders(db.repo(), kStart);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0], (productivity::ScheduledReminder{"a", "Interview a", kStart, 30, false}));
}

TEST_F(RemindersTest, MovingThePlanOrChangingTheSettingsArmsItAgain) {
  plan("a", kStart);
  ASSERT_TRUE(save_reminder(db.repo(), {"a", true, 15}));
  ASSERT_EQ(due(kStart), std::vector<std::string>{"a"});

  ASSERT_TRUE(save_reminder(db.repo(), {"a", true, 15}));  // unchanged settings keep the mark
  EXPECT_TRUE(due(kStart).empty());
  // Switching off and on again makes two real changes, so the mark is cleared even though the
  // final settings equal the earlier ones.
  ASSERT_TRUE(save_reminder(db.repo(), {"a", false, 15}));
  ASSERT_TRUE(save_reminder(db.repo(), {"a", true, 15}));
  EXPECT_EQ(due(kStart), std::vector<std::string>{"a"});

  // Only the plan is saved again, not the reminder. The window now opens 45 minutes after kStart,
  // so kStart itself is too early and 50 minutes later is inside.
  plan("a", kStart + 60 * kMinute);
  EXPECT_TRUE(due(kStart).empty());
  EXPECT_EQ(due(kStart + 50 * kMinute), std::vector<std::string>{"a"});
}

TEST_F(RemindersTest, OnlyEnabledRemindersOfScheduledPlansWithAStart) {
  plan("draft", kStart, InterviewStatus::draft);
  plan("completed", kStart, InterviewStatus::completed);
  plan("cancelled", kStart, InterviewStatus::cancelled);
  plan("no-start", std::nullopt);
  plan("disabled", kStart);
  plan("on", kStart);
  // With a lead of 60 minutes, kStart lies inside the window of each plan that has a start, so
  // only status, start or the enabled flag can rule one out.
  for (const char* id : {"draft", "completed", "cancelled", "no-start", "on"}) {
    ASSERT_TRUE(save_reminder(db.repo(), {id, true, 60}));
  }
  ASSERT_TRUE(save_reminder(db.repo(), {"disabled", false, 60}));
  EXPECT_EQ(due(kStart), std::vector<std::string>{"on"});
}

TEST_F(RemindersTest, AnUnreadablePlanIsSkippedAndTheOthersAreStillGiven) {
  plan("a", kStart);
  plan("broken", kStart);
  plan("z", kStart);
  for (const char* id : {"a", "broken", "z"}) ASSERT_TRUE(save_reminder(db.repo(), {id, true, 15}));
  db.exec("UPDATE interview_plans SET payload = '{' WHERE id = 'broken'");

  auto given = due(kStart);
  // All three start at the same time and their order is not part of the check.
  std::sort(given.begin(), given.end());
  EXPECT_EQ(given, (std::vector<std::string>{"a", "z"}));
  // The skipped reminder keeps an empty mark, so it does not count as given.
  EXPECT_EQ(db.scalar("SELECT notified_for IS NULL FROM interview_reminders WHERE plan_id = 'broken'"), 1);
  EXPECT_TRUE(due(kStart).empty());
}

TEST_F(RemindersTest, StartsAtTheEndsOfTheRangeDoNotWrap) {
  const auto max = std::numeric_limits<std::int64_t>::max();
  const auto min = std::numeric_limits<std::int64_t>::min();
  // Adding five minutes to the largest value, or taking an hour from the smallest, would overflow.
  // A wrapped end would close the late window before it opened, and a wrapped beginning would put
  // the early one far in the future, so neither would be due at its own start.
  plan("late", max);
  plan("early", min);
  ASSERT_TRUE(save_reminder(db.repo(), {"late", true, 60}));
  ASSERT_TRUE(save_reminder(db.repo(), {"early", true, 60}));
  EXPECT_TRUE(due(0).empty());
  EXPECT_EQ(due(max), std::vector<std::string>{"late"});
  EXPECT_EQ(due(min), std::vector<std::string>{"early"});
}

TEST_F(RemindersTest, SaveNeedsThePlanAndListGivesEveryRow) {
  EXPECT_TRUE(list_reminders(db.repo())->empty());
  EXPECT_EQ(save_reminder(db.repo(), {"missing", true, 5}).error().kind, DbError::Kind::Sqlite);
  plan("a", kStart);
  ASSERT_TRUE(save_reminder(db.repo(), {"a", false, 10}));
  // A disabled reminder is listed too, although it would not be handed out as due.
  EXPECT_EQ(*list_reminders(db.repo()), (std::vector<InterviewReminder>{{"a", false, 10}}));
}

}  // namespace
}  // namespace parlune::db
