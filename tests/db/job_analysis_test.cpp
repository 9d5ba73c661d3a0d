/*
 * Checks the path from a stored plan and profile to a stored job analysis: the source is loaded, a
 * snapshot and its fingerprint are built from it, and the save compares them with the data as it
 * is at that moment. Rows are kept apart by owner, plan and profile. The fixture's plan is an
 * in-memory copy, so a test that edits it has to store it again before the database functions can
 * see the change.
 */
#include "db/job_analysis.h"

#include <gtest/gtest.h>

#include "db/interviews.h"
#include "db/profiles.h"
#include "job_analysis/fingerprint.h"
#include "records/codec.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using job_analysis::JobAnalysis;

// Holds the one plan that the tests edit and the database it is stored in. SetUp gives it to
// profile p; q is there so that the plan can be moved.
class JobAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"p", "q"}) {
      // The digest is two spaces rather than empty, so the source test covers text that is blank
      // only after trimming.
      ASSERT_TRUE(save_profile(db.repo(), {id, "Ana", "Dev", "Full resume", "  ", "", "Notes", "", "Indonesian",
                                           "English", "Python", 1, 1}));
    }
    plan.id = "plan";
    plan.profileId = "p";
    plan.position = "Engineer";
    plan.stage = "Final";
    plan.vacancy = "Needs Go.";
    ASSERT_TRUE(store_plan());
  }
  // Writes the current in-memory plan over the stored one. Times are fixed at 1, and the company
  // and script references are left unset.
  Result<void, DbError> store_plan() {
    return save_interview_plan(db.repo(), plan.id, plan.profileId, std::nullopt, std::nullopt,
                               records::to_json_text(plan), 1, 1);
  }
  // A fresh analysis of the plan as it is now.
  JobAnalysis analysis(std::string id) {
    // Reads the stored plan, not the member, so the result matches the last store_plan() call. An
    // analysis kept from before a later call is therefore out of date.
    auto source = load_analysis_source(db.repo(), "plan");
    // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(source);
    auto snapshot = job_analysis::build_analysis_snapshot(*source, "en-US")->snapshot;
    JobAnalysis a;
    a.id = std::move(id);
    a.fingerprint = job_analysis::analysis_fingerprint(snapshot);
    a.createdAt = 5;
    a.snapshot = snapshot;
    return a;
  }
  // Gives the id of the stored analysis, or nothing when there is none. An unreadable row also
  // fails the expectation, so tests of such rows call get_job_analysis directly.
  std::optional<std::string> stored_id(const std::string& owner = "local", const std::string& profile = "p") {
    auto stored = get_job_analysis(db.repo(), owner, "plan", profile);
    EXPECT_TRUE(stored);
    return *stored ? std::optional((*stored)->id) : std::nullopt;
  }

  interviews::InterviewPlan plan;
  test::TempDatabase db;
};

TEST_F(JobAnalysisTest, TheSourceTakesTheFullResumeWhenTheDigestIsBlank) {
  auto source = *load_analysis_source(db.repo(), "plan");
  EXPECT_EQ(source, (job_analysis::AnalysisSource{"plan", "p", "Ana", "Engineer", "Final", "Full resume", "Notes",
                                                  "Needs Go."}));
  db.exec("UPDATE profiles SET resume_digest = 'Digest' WHERE id = 'p'");
  EXPECT_EQ(load_analysis_source(db.repo(), "plan")->resume_text, "Digest");
}

TEST_F(JobAnalysisTest, SourceRefusals) {
  EXPECT_EQ(load_analysis_source(db.repo(), "nope").error(), DbError::not_found("analysis.plan"));
  // A plan in meeting mode has no analysis source, while technical mode below is accepted; the
  // mode is read from the stored payload.
  plan.sessionMode = assistant::AssistantMode::meeting;
  ASSERT_TRUE(store_plan());
  EXPECT_EQ(load_analysis_source(db.repo(), "plan").error(), DbError::not_found("analysis.mode"));
  plan.sessionMode = assistant::AssistantMode::technical;
  ASSERT_TRUE(store_plan());
  EXPECT_TRUE(load_analysis_source(db.repo(), "plan"));
  // The payload is still valid JSON, but a numeric position does not fit the record, and that is
  // reported with the same error as a plan that does not exist.
  db.exec("UPDATE interview_plans SET payload = '{\"position\":1}'");
  EXPECT_EQ(load_analysis_source(db.repo(), "plan").error(), DbError::not_found("analysis.plan"));
}

TEST_F(JobAnalysisTest, OwnersKeepSeparateAnalyses) {
  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a1"), std::nullopt));
  EXPECT_EQ(stored_id("local"), "a1");
  EXPECT_EQ(stored_id("account:https://x|u1"), std::nullopt);
  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a2"), std::nullopt));  // replaces
  EXPECT_EQ(stored_id("local"), "a2");
  // The second run has a new id, yet the count stays at 1: a run replaces the row of the same
  // owner and plan rather than adding one beside it.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM job_analyses"), 1);
}

TEST_F(JobAnalysisTest, AnAnalysisOfChangedDataIsStale) {
  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a1"), std::nullopt));
  // Built while the vacancy still says "Needs Go.", so its fingerprint no longer fits once "Needs
  // Rust." is stored. The refusal leaves a1 in place.
  const JobAnalysis old = analysis("a2");
  plan.vacancy = "Needs Rust.";
  ASSERT_TRUE(store_plan());
  EXPECT_EQ(save_job_analysis(db.repo(), "local", old, std::nullopt).error(), DbError::not_found("analysis.stale"));
  EXPECT_EQ(stored_id(), "a1");

  JobAnalysis unbuildable = analysis("a3");
  // Only the snapshot's language changes here; the fingerprint still belongs to the en-US
  // snapshot. The outcome is the ordinary stale error, not one of its own.
  unbuildable.snapshot.language = "fr-FR";
  EXPECT_EQ(save_job_analysis(db.repo(), "local", unbuildable, std::nullopt).error(),
            DbError::not_found("analysis.stale"));
  JobAnalysis other_profile = analysis("a4");
  // The snapshot now claims profile q although the stored plan belongs to p, which also counts as
  // stale.
  other_profile.snapshot.profileId = "q";
  EXPECT_EQ(save_job_analysis(db.repo(), "local", other_profile, std::nullopt).error(),
            DbError::not_found("analysis.stale"));
}

TEST_F(JobAnalysisTest, ASelectionIsWrittenOnlyOntoTheAnalysisItWasMadeFrom) {
  JobAnalysis selected = analysis("a1");
  selected.selectedIds = {"r1"};
  // The last argument names the analysis the selection was made from. Nothing is stored yet, so
  // there is no a1 to match and the save must not create one.
  EXPECT_EQ(save_job_analysis(db.repo(), "local", selected, "a1").error(), DbError::not_found("analysis.stale"));
  EXPECT_EQ(stored_id(), std::nullopt);

  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a1"), std::nullopt));
  ASSERT_TRUE(save_job_analysis(db.repo(), "local", selected, "a1"));
  EXPECT_EQ((**get_job_analysis(db.repo(), "local", "plan", "p")).selectedIds, std::vector<std::string>{"r1"});

  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a2"), std::nullopt));  // a newer run
  // The plan data has not changed, so the refusal comes from the id alone: a2 is stored and the
  // selection expects a1. Without this check an old selection would overwrite the newer run.
  EXPECT_EQ(save_job_analysis(db.repo(), "local", selected, "a1").error(), DbError::not_found("analysis.stale"));
  EXPECT_EQ(stored_id(), "a2");
}

TEST_F(JobAnalysisTest, MovingThePlanDropsItsAnalysesAndUnreadableOnesAreReported) {
  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a1"), std::nullopt));
  // An empty object parses as JSON but lacks what an analysis needs, so the read reports an error
  // instead of saying that none is stored.
  db.exec("UPDATE job_analyses SET snapshot = '{}'");
  EXPECT_EQ(get_job_analysis(db.repo(), "local", "plan", "p").error(), DbError::not_found("analysis.response"));
  // A new run replaces the unreadable row without reading it.
  ASSERT_TRUE(save_job_analysis(db.repo(), "local", analysis("a2"), std::nullopt));
  EXPECT_EQ(stored_id(), "a2");

  plan.profileId = "q";
  ASSERT_TRUE(store_plan());
  EXPECT_EQ(stored_id("local", "p"), std::nullopt);
  // The lookup above filters by profile and could miss a row that still exists; the count shows
  // that the move really deleted it.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM job_analyses"), 0);
}

}  // namespace
}  // namespace parlune::db
