/*
 * Checks the storage of practice runs, the question bank kept per profile and language, and the
 * text clipping helper. A run is saved as a JSON snapshot beside columns for its profile, plan and
 * start time, and the tests tell apart what a later save may replace from what stays fixed by the
 * first one. Plans can vanish or belong to someone else, in which case a run reads back without a
 * plan while its snapshot may still name one.
 */
#include "db/practice.h"

#include <gtest/gtest.h>

#include "db/interviews.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using practice::PracticeRun;

// Profile p has two plans and q has one, so a run can be tried with another plan of its own
// profile as well as with a foreign one.
class PracticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
    // Inserted directly with an empty object as payload, since these tests use no more of a plan
    // than its id and its profile.
    db.exec(
        "INSERT INTO interview_plans (id, profile_id, payload, created_at, updated_at) VALUES "
        "('plan-p', 'p', '{}', 1, 1), ('plan-p2', 'p', '{}', 1, 1), ('plan-q', 'q', '{}', 1, 1)");
  }
  static PracticeRun run(std::string id, std::optional<std::string> profile, std::optional<std::string> plan,
                         std::int64_t started_at = 1000, std::size_t turns = 1) {
    PracticeRun r;
    r.id = std::move(id);
    r.startedAt = started_at;
    r.setup.language = "en";
    r.setup.position = "Engineer";
    r.setup.company = "Acme";
    r.setup.profileId = std::move(profile);
    r.setup.planId = std::move(plan);
    for (std::size_t i = 0; i < turns; ++i) r.turns.push_back({"Question?", "Answer.", std::nullopt});
    return r;
  }
  // Lists runs under the given filters and keeps the order returned, so one comparison checks both
  // selection and order. An empty filter means no restriction.
  std::vector<std::string> listed(std::optional<std::string> profile, std::optional<std::string> plan) {
    std::vector<std::string> ids;
    const auto runs = *list_practice_runs(db.repo(), std::move(profile), std::move(plan));
    for (const auto& r : runs) ids.push_back(r.id);
    return ids;
  }
  test::TempDatabase db;
};

TEST_F(PracticeTest, LaterSavesReplaceTheSnapshotButNotProfilePlanOrStart) {
  ASSERT_TRUE(save_practice_run(db.repo(), run("r", "p", "plan-p", 1000)));
  PracticeRun later = run("r", "p", "plan-p", 5000, 3);
  ASSERT_TRUE(save_practice_run(db.repo(), later));
  auto stored = **get_practice_run(db.repo(), "r");
  EXPECT_EQ(stored.turns.size(), 3u);
  // The second save carried 5000, yet the read gives the start of the first save, while the turns
  // come from the new snapshot.
  EXPECT_EQ(stored.startedAt, 1000);
  EXPECT_EQ(stored.setup.planId, "plan-p");
  EXPECT_EQ(*get_practice_run(db.repo(), "missing"), std::nullopt);
}

TEST_F(PracticeTest, ARunStaysWithItsProfileAndPlan) {
  ASSERT_TRUE(save_practice_run(db.repo(), run("r", "p", "plan-p")));
  // The moves are to another profile, to another plan of the same profile, and to neither. All
  // three get the same message, although it speaks only of the profile.
  for (const auto& moved :
       {run("r", "q", std::nullopt), run("r", "p", "plan-p2"), run("r", std::nullopt, std::nullopt)}) {
    EXPECT_EQ(save_practice_run(db.repo(), moved).error(),
              DbError::not_found("Hasil latihan tidak dapat dipindahkan ke profil lain."));
  }
  EXPECT_EQ((**get_practice_run(db.repo(), "r")).setup.planId, "plan-p");

  // For a new run, an unknown profile is not given a message of its own but fails as an error of
  // the Sqlite kind.
  auto orphan = save_practice_run(db.repo(), run("o", "nobody", std::nullopt));
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().kind, DbError::Kind::Sqlite);
}

TEST_F(PracticeTest, APlanOfAnotherProfileOrNoPlanIsNotKept) {
  for (const char* plan : {"plan-q", "no-such-plan"}) {
    const std::string id = std::string("r-") + plan;
    // Unlike an unknown profile, an unusable plan does not stop the save: the run is stored and
    // reads back without a plan.
    ASSERT_TRUE(save_practice_run(db.repo(), run(id, "p", plan)));
    EXPECT_EQ((**get_practice_run(db.repo(), id)).setup.planId, std::nullopt) << plan;
    // The snapshot still has the plan id as it was given, so the read must have taken its answer
    // from elsewhere than this text.
    EXPECT_EQ(db.scalar("SELECT json_extract(snapshot, '$.setup.planId') = '" + std::string(plan) +
                        "' FROM practice_runs WHERE id = '" + id + "'"),
              1);
  }
  // After its plan went, the run can be saved again with the old plan id: both sides resolve to none.
  ASSERT_TRUE(save_practice_run(db.repo(), run("r", "p", "plan-p")));
  ASSERT_TRUE(delete_interview_plan(db.repo(), "plan-p"));
  EXPECT_TRUE(save_practice_run(db.repo(), run("r", "p", "plan-p", 1000, 2)));
  EXPECT_EQ((**get_practice_run(db.repo(), "r")).setup.planId, std::nullopt);
}

TEST_F(PracticeTest, ListingFiltersOrdersAndCountsTurns) {
  ASSERT_TRUE(save_practice_run(db.repo(), run("a", "p", "plan-p", 100, 2)));
  ASSERT_TRUE(save_practice_run(db.repo(), run("b", "p", std::nullopt, 300)));
  ASSERT_TRUE(save_practice_run(db.repo(), run("c", "q", "plan-q", 200)));
  ASSERT_TRUE(save_practice_run(db.repo(), run("d", std::nullopt, std::nullopt, 300)));
  // b and d both started at 300 and are ordered by id, then follow c at 200 and a at 100. Run d
  // has no profile and appears only when no filter is set.
  EXPECT_EQ(listed(std::nullopt, std::nullopt), (std::vector<std::string>{"b", "d", "c", "a"}));
  EXPECT_EQ(listed("p", std::nullopt), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(listed(std::nullopt, "plan-q"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(listed("p", "plan-p"), (std::vector<std::string>{"a"}));
  // Both filters must hold at once: plan-p has a run, but not one of profile q.
  EXPECT_EQ(listed("q", "plan-p"), (std::vector<std::string>{}));
  EXPECT_EQ(list_practice_runs(db.repo(), "p", "plan-p")->at(0), (PracticeRunSummary{"a", "Engineer", "Acme", 100, 2}));

  // With the four runs above this makes 109, so the cap of 100 is what limits the list.
  for (int i = 0; i < 105; ++i)
    ASSERT_TRUE(save_practice_run(db.repo(), run("n" + std::to_string(i), "q", std::nullopt)));
  EXPECT_EQ(listed(std::nullopt, std::nullopt).size(), 100u);
}

TEST_F(PracticeTest, DeleteGivesHowManyRowsWent) {
  ASSERT_TRUE(save_practice_run(db.repo(), run("a", "p", std::nullopt)));
  EXPECT_EQ(*delete_practice_run(db.repo(), "a"), 1u);
  // Deleting a run that is gone is a success with a count of zero, not an error.
  EXPECT_EQ(*delete_practice_run(db.repo(), "a"), 0u);
}

TEST_F(PracticeTest, ABrokenSnapshotFailsTheReadAsALibraryError) {
  // The snapshot is valid JSON but has a numeric id and no setup, so both the full read and the
  // list fail on it.
  db.exec("INSERT INTO practice_runs VALUES ('broken', 'p', NULL, 1, '{\"id\":1}')");
  auto read = get_practice_run(db.repo(), "broken");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, DbError::Kind::Sqlite);
  auto listed = list_practice_runs(db.repo(), std::nullopt, std::nullopt);
  ASSERT_FALSE(listed);  // no position to extract
  EXPECT_EQ(listed.error().kind, DbError::Kind::Sqlite);
}

// Reduces a bank to its question texts in the order returned, after checking that the call
// succeeded.
std::vector<std::string> questions(const Result<std::vector<practice::PracticeBankQuestion>, DbError>& bank) {
  EXPECT_TRUE(bank);
  std::vector<std::string> texts;
  for (const auto& q : *bank) texts.push_back(q.question);
  return texts;
}

TEST_F(PracticeTest, TheBankKeepsAHundredDistinctQuestionsPerProfileAndLanguage) {
  // The last two arguments are a question to add and the id of one to remove, either of which may
  // be absent. The call returns the resulting bank, so the same function also serves as a plain
  // read.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(practice_bank_local(db.repo(), "p", "en", "Q" + std::to_string(i), std::nullopt));
  // A full bank does not report an error: the call succeeds, the new question is left out, and Q99
  // stays in front.
  auto full = practice_bank_local(db.repo(), "p", "en", "One too many", std::nullopt);
  EXPECT_EQ(questions(full).size(), 100u);
  EXPECT_EQ(questions(full).front(), "Q99");  // the last added first

  EXPECT_EQ(questions(practice_bank_local(db.repo(), "q", "en", "Q1", std::nullopt)), std::vector<std::string>{"Q1"});
  // Adding the same text again changes nothing, but q1 below differs in case and counts as a
  // separate question.
  EXPECT_EQ(questions(practice_bank_local(db.repo(), "q", "en", "Q1", std::nullopt)), std::vector<std::string>{"Q1"});
  EXPECT_EQ(questions(practice_bank_local(db.repo(), "q", "en", "q1", std::nullopt)),
            (std::vector<std::string>{"q1", "Q1"}));
  // Questions without a profile form a bank of their own, again split by language: the one added
  // under id does not show under en.
  EXPECT_EQ(questions(practice_bank_local(db.repo(), std::nullopt, "id", "Kenapa?", std::nullopt)),
            std::vector<std::string>{"Kenapa?"});
  EXPECT_TRUE(questions(practice_bank_local(db.repo(), std::nullopt, "en", std::nullopt, std::nullopt)).empty());

  const auto bank = *practice_bank_local(db.repo(), "q", "en", std::nullopt, std::nullopt);
  // The newest question comes first, so the last entry is the older of the two.
  const std::string id = bank.back().id;  // "Q1"
  EXPECT_EQ(bank.back().company, "");
  // The id is first given with the wrong language and then with the wrong profile; p's bank keeps
  // all its hundred questions.
  EXPECT_EQ(questions(practice_bank_local(db.repo(), "q", "id", std::nullopt, id)).size(), 0u);
  EXPECT_EQ(questions(practice_bank_local(db.repo(), "p", "en", std::nullopt, id)).size(), 100u);
  // One call can add and remove together: with the right profile and language Q1 goes, and the new
  // question stands before q1.
  EXPECT_EQ(questions(practice_bank_local(db.repo(), "q", "en", "Added first", id)),
            (std::vector<std::string>{"Added first", "q1"}));
}

TEST(ClipText, TrimsThenCutsByCharacters) {
  const std::string letters(200, 'a');
  // Trimming has to come first: cutting "  " plus 200 letters at 160 and trimming afterwards would
  // leave just 158 letters.
  EXPECT_EQ(clip_text("  " + letters + "\n ", 160), std::string(160, 'a'));
  std::string wide;
  for (int i = 0; i < 160; ++i) wide += "\xC3\xA9";
  // Each character takes two bytes, so the text is 320 bytes long but exactly 160 characters, and
  // nothing may be cut.
  EXPECT_EQ(clip_text(wide, 160), wide);
  // These three bytes are U+3000, the ideographic space, so trimming must know Unicode whitespace
  // and not just the ASCII kind.
  EXPECT_EQ(clip_text("\xE3\x80\x80", 160), "");
}

}  // namespace
}  // namespace parlune::db
