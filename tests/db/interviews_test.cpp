/*
 * Checks how interview plans and companies are stored, read, listed and deleted against a
 * temporary database. Records go in through small helpers that pass the columns and the JSON
 * payload from one record, and come back through the read functions. Where column and payload may
 * disagree, raw SQL looks at the payload itself, which shows which of the two a read follows.
 * Plans depend on the seeded profiles and scripts, so those rows must exist before a plan is
 * saved.
 */
#include "db/interviews.h"

#include <gtest/gtest.h>

#include "db/teleprompter.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using interviews::CompanyProfile;
using interviews::InterviewPlan;

// GoogleTest builds a new fixture object for each test, so the database member starts afresh and
// no rows carry over between tests.
class InterviewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
    // One script per profile: script-p can be referenced by plans of p, while script-q exists but
    // belongs to q, which the ownership test needs. The first element spells out std::pair so that
    // the type of the whole braced list can be deduced.
    for (auto [id, profile] : {std::pair{"script-p", "p"}, {"script-q", "q"}}) {
      ASSERT_TRUE(save_teleprompter_script(db.repo(), {id, profile, "Intro", "", "", "", "Hello", false, 1, 1}));
    }
  }

  // Saves a plan the way the save command does: the columns from the record's own values.
  Result<void, DbError> save_plan(const InterviewPlan& plan) {
    // The columns and the JSON text come from the same record, so any later difference between
    // them was made by the save function or by a delete.
    return save_interview_plan(db.repo(), plan.id, plan.profileId, plan.companyId, plan.introductionScriptId,
                               records::to_json_text(plan), plan.createdAt, plan.updatedAt);
  }
  Result<void, DbError> save(const CompanyProfile& company) {
    return save_company(db.repo(), company.id, records::to_json_text(company), company.createdAt, company.updatedAt);
  }
  static InterviewPlan plan(std::string id, std::string profile, std::int64_t at) {
    InterviewPlan p;
    p.id = std::move(id);
    p.profileId = std::move(profile);
    p.title = "Interview " + p.id;
    p.createdAt = at;
    p.updatedAt = at;
    return p;
  }
  static CompanyProfile company(std::string id, std::int64_t at) {
    CompanyProfile c;
    c.id = std::move(id);
    c.name = "Acme";
    c.createdAt = at;
    c.updatedAt = at;
    return c;
  }
  std::vector<std::string> plan_ids() {
    std::vector<std::string> ids;
    const auto plans = *list_interview_plans(db.repo());
    for (const auto& p : plans) ids.push_back(p.id);
    return ids;
  }

  test::TempDatabase db;
};

TEST_F(InterviewsTest, ASecondSaveKeepsTheFirstCreationTimeWhichTheReadReturns) {
  ASSERT_TRUE(save_plan(plan("a", "p", 100)));
  InterviewPlan again = plan("a", "p", 200);
  again.title = "Renamed";
  ASSERT_TRUE(save_plan(again));
  // The outer dereference unwraps the Result, the inner one the optional that is empty for an
  // unknown id.
  auto stored = **get_interview_plan(db.repo(), "a");
  EXPECT_EQ(stored.createdAt, 100);
  EXPECT_EQ(stored.updatedAt, 200);
  EXPECT_EQ(stored.title, "Renamed");
  // The payload holds the second save's 200, so the 100 read above must come from the created_at
  // column, which the second save left alone.
  EXPECT_EQ(db.scalar("SELECT json_extract(payload, '$.createdAt') FROM interview_plans"), 200);

  ASSERT_TRUE(save(company("c", 100)));
  ASSERT_TRUE(save(company("c", 300)));
  auto c = **get_company(db.repo(), "c");
  EXPECT_EQ(c.createdAt, 100);
  EXPECT_EQ(c.updatedAt, 300);
}

TEST_F(InterviewsTest, ListsAreNewestFirstThenById) {
  EXPECT_TRUE(list_interview_plans(db.repo())->empty());
  EXPECT_TRUE(list_companies(db.repo())->empty());
  // Saved as b at 5, c at 9, a at 5: c is newest, and the tie at 5 is settled by id, giving c, a,
  // b. Insertion order would put b before a.
  for (auto [id, at] : {std::pair{"b", 5}, {"c", 9}, {"a", 5}}) ASSERT_TRUE(save_plan(plan(id, "p", at)));
  EXPECT_EQ(plan_ids(), (std::vector<std::string>{"c", "a", "b"}));
  for (auto [id, at] : {std::pair{"y", 5}, {"x", 5}}) ASSERT_TRUE(save(company(id, at)));
  auto companies = *list_companies(db.repo());
  ASSERT_EQ(companies.size(), 2u);
  EXPECT_EQ(companies[0].id, "x");
}

TEST_F(InterviewsTest, DeletedReferencesReadAsNotSetThoughThePayloadKeepsThem) {
  ASSERT_TRUE(save(company("c", 1)));
  InterviewPlan p = plan("a", "p", 1);
  p.companyId = "c";
  p.introductionScriptId = "script-p";
  ASSERT_TRUE(save_plan(p));

  ASSERT_TRUE(delete_company(db.repo(), "c"));
  ASSERT_TRUE(delete_teleprompter_script(db.repo(), "p", "script-p"));
  auto stored = **get_interview_plan(db.repo(), "a");
  EXPECT_EQ(stored.companyId, std::nullopt);
  EXPECT_EQ(stored.introductionScriptId, std::nullopt);
  // The comparison inside the SQL yields 1 when the payload still names the company, so the empty
  // values above are not due to a rewritten payload.
  EXPECT_EQ(db.scalar("SELECT json_extract(payload, '$.companyId') = 'c' FROM interview_plans"), 1);
}

TEST_F(InterviewsTest, TheIntroductionScriptMustBeOneOfTheProfilesScripts) {
  // A script of another profile and a script that does not exist are refused with the same error,
  // and neither attempt leaves a plan behind.
  for (const char* script : {"script-q", "no-such-script"}) {
    InterviewPlan p = plan("a", "p", 1);
    p.introductionScriptId = script;
    EXPECT_EQ(save_plan(p).error(), DbError::not_found("Naskah bukan milik profil rencana")) << script;
  }
  EXPECT_TRUE(plan_ids().empty());
  ASSERT_TRUE(save_plan(plan("a", "p", 1)));

  InterviewPlan unknown_company = plan("b", "p", 1);
  unknown_company.companyId = "nope";
  // Unlike a wrong script, an unknown company has no message of its own: it comes back as an error
  // of the Sqlite kind.
  auto refused = save_plan(unknown_company);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, DbError::Kind::Sqlite);
}

TEST_F(InterviewsTest, MovingOrDeletingAPlanTakesItsAnalysesAndReminder) {
  ASSERT_TRUE(save_plan(plan("a", "p", 1)));
  db.exec(
      "INSERT INTO job_analyses VALUES ('local', 'a', 'p', '{}');"
      "INSERT INTO interview_reminders VALUES ('a', 15, 1, NULL);"
      "INSERT INTO practice_runs VALUES ('run', 'p', 'a', 1, '{}');");
  // Saving again under the same profile must keep the analysis; only the change from p to q below
  // drops it.
  ASSERT_TRUE(save_plan(plan("a", "p", 2)));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM job_analyses"), 1);
  ASSERT_TRUE(save_plan(plan("a", "q", 3)));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM job_analyses"), 0);
  EXPECT_EQ((**get_interview_plan(db.repo(), "a")).profileId, "q");

  ASSERT_TRUE(delete_interview_plan(db.repo(), "a"));
  // Deleting a plan that is already gone still succeeds, so callers need not check that it exists
  // first.
  ASSERT_TRUE(delete_interview_plan(db.repo(), "a"));
  EXPECT_EQ(*get_interview_plan(db.repo(), "a"), std::nullopt);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM interview_reminders"), 0);
  // The practice run outlives its plan: the row stays and its plan_id becomes NULL, whereas the
  // reminder row is removed.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM practice_runs WHERE plan_id IS NULL"), 1);
}

TEST_F(InterviewsTest, AnUnreadablePayloadFailsTheListAsALibraryError) {
  ASSERT_TRUE(save(company("good", 1)));
  // Written with raw SQL because the save helper serialises a real record and could not produce
  // text that is not JSON.
  db.exec("INSERT INTO companies VALUES ('bad', 'not json', 1, 1)");
  auto listed = list_companies(db.repo());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, DbError::Kind::Sqlite);
  EXPECT_NE(listed.error().text.find("conversion failed for column 0"), std::string::npos) << listed.error().text;
  // One bad row fails the whole list, but reads by id touch just their own row: good still loads,
  // bad fails, and a missing id is an empty success, not an error.
  EXPECT_TRUE(get_company(db.repo(), "good"));
  EXPECT_FALSE(get_company(db.repo(), "bad"));
  EXPECT_EQ(*get_company(db.repo(), "missing"), std::nullopt);
}

}  // namespace
}  // namespace parlune::db
