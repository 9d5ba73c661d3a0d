/*
 * Follows proposed profile changes from being stored as pending to being accepted or dismissed.
 * The fixture links one profile, two sessions and one spoken message, and review builds a proposal
 * that quotes that message. accept turns such a proposal into a matching decision, so a test can
 * spoil one condition at a time and see which refusal results. Stored rows are read back through
 * the pending list, the profile, or SQL.
 */
#include "db/profile_review.h"

#include <gtest/gtest.h>

#include "db/productivity/session_notes.h"
#include "db/profiles.h"
#include "records/codec.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using profile_review::ProfileReview;

// Both the seeded profile's update time and the default revision of a proposal. An acceptance
// depends on the two being equal.
constexpr std::int64_t kRevision = 100;

class ProfileReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(save_profile(db.repo(), {"p", "Ana", "Developer", "CV", "Digest", "JD", "Notes", "", "Indonesian",
                                         "English", "Python", 1, kRevision}));
    test::seed_session(db, "s", "p");
    test::seed_session(db, "t", "p");
    // The sentence contains the words that review gives as evidence. Changing one without the
    // other makes the acceptances below fail.
    evidence_message = test::seed_message(db, "s", 1, "candidate", "I now lead the platform team.");
  }
  ProfileReview review(std::string id, std::string session = "s", std::int64_t revision = kRevision) {
    return ProfileReview{std::move(id),
                         std::move(session),
                         "p",
                         "jobTitle",
                         "Developer",
                         "Team lead",
                         "lead the platform team",
                         evidence_message,
                         revision};
  }
  // Repeats the proposal's own session, profile, field, evidence, message and revision. The
  // remaining values are what an acceptance writes: the new text, digest, notes and revision.
  ReviewDecision accept(const ProfileReview& r, std::int64_t new_revision = 200) {
    return ReviewDecision{r.id, ReviewAcceptance{r.sessionId, r.profileId, r.field, r.evidence, r.messageId,
                                                 r.profileRevision, "Team lead", "Digest", "Notes", new_revision}};
  }
  std::vector<std::string> pending(const std::string& session) {
    std::vector<std::string> ids;
    const auto listed = *list_pending_reviews(db.repo(), session);
    for (const auto& r : listed) ids.push_back(r.id);
    return ids;
  }
  // Reads the revision out of the JSON payload, because that is the copy a listed proposal is
  // decoded from.
  std::int64_t stored_revision(const std::string& id) {
    return db.scalar("SELECT json_extract(payload, '$.profileRevision') FROM profile_reviews WHERE id = '" + id + "'");
  }
  test::TempDatabase db;
  std::int64_t evidence_message = 0;
};

TEST_F(ProfileReviewTest, ReplacingSwapsOnlyTheSessionsPendingProposals) {
  EXPECT_TRUE(pending("s").empty());
  // The ids are given out of alphabetical order, so the next check shows that the list keeps the
  // order of insertion and does not sort by id.
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {review("b"), review("a")}));
  EXPECT_EQ(pending("s"), (std::vector<std::string>{"b", "a"}));
  // A decision without an acceptance dismisses the proposal. Its row stays, which is why the count
  // of dismissed rows is still 1 after the replacement.
  ASSERT_TRUE(decide_profile_review(db.repo(), {"b", std::nullopt}));
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {review("c")}));
  EXPECT_EQ(pending("s"), std::vector<std::string>{"c"});
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM profile_reviews WHERE status = 'dismissed'"), 1);
  EXPECT_EQ(*get_pending_review(db.repo(), "c"), records::to_json_text(review("c")));
  EXPECT_EQ(*get_pending_review(db.repo(), "b"), std::nullopt);

  // A refused insert leaves the earlier proposals in place.
  auto failed = replace_pending_reviews(db.repo(), "s", {review("d"), review("b")});
  // The dismissed row still holds the id b, so the second insert collides. By then d may be in and
  // c removed, and both steps have to be undone.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, DbError::Kind::Sqlite);
  EXPECT_EQ(pending("s"), std::vector<std::string>{"c"});

  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {}));
  EXPECT_TRUE(pending("s").empty());
}

TEST_F(ProfileReviewTest, OneUnreadableProposalFailsTheList) {
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {review("a")}));
  // The status is left to the column's default. The list fails on this row, so a row without an
  // explicit status counts as pending.
  db.exec("INSERT INTO profile_reviews (id, session_id, profile_id, payload) VALUES ('x', 's', 'p', '{\"id\":\"x\"}')");
  EXPECT_EQ(list_pending_reviews(db.repo(), "s").error(), DbError::not_found("Invalid profile review."));
}

TEST_F(ProfileReviewTest, AcceptingWritesTheFieldAndMovesProposalsOfTheSameRevision) {
  // Proposal a rests on revision 100, the profile's current one, while older rests on 50 and is
  // already out of date.
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {review("a"), review("older", "s", 50)}));
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "t", {review("elsewhere", "t")}));
  ASSERT_TRUE(decide_profile_review(db.repo(), accept(review("a"))));

  // The first dereference opens the result and the second the optional, which is empty for an
  // unknown profile.
  auto profile = **get_profile(db.repo(), "p");
  EXPECT_EQ(profile.jobTitle, "Team lead");
  EXPECT_EQ(profile.updatedAt, 200);
  EXPECT_EQ(profile.resumeDigest, "Digest");
  EXPECT_EQ(profile.notes, "Notes");
  // This proposal was also made at revision 100, so it moves to 200 and stays acceptable although
  // it belongs to another session. The one at 50 must not move, or an outdated proposal would look
  // current.
  EXPECT_EQ(stored_revision("elsewhere"), 200);
  EXPECT_EQ(stored_revision("older"), 50);
  EXPECT_EQ(db.scalar("SELECT status = 'accepted' FROM profile_reviews WHERE id = 'a'"), 1);
}

TEST_F(ProfileReviewTest, AnyOtherFieldNameWritesTheNotes) {
  ProfileReview r = review("a");
  // Changed before the proposal is stored and before the decision is built, so both carry the same
  // field name.
  r.field = "somethingElse";
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {r}));
  ReviewDecision decision = accept(r);
  decision.acceptance->notes = "New notes";
  ASSERT_TRUE(decide_profile_review(db.repo(), decision));
  auto profile = **get_profile(db.repo(), "p");
  EXPECT_EQ(profile.notes, "New notes");
  // The decision still carries "Team lead" as its new text, but an unknown field name must not
  // send it to the job title.
  EXPECT_EQ(profile.jobTitle, "Developer");
}

TEST_F(ProfileReviewTest, RefusedDecisionsChangeNothing) {
  ASSERT_TRUE(replace_pending_reviews(db.repo(), "s", {review("a")}));
  EXPECT_EQ(decide_profile_review(db.repo(), accept(review("gone"))).error(), DbError::not_found("Review changed."));

  // The message keeps its id but no longer contains the quoted words, so the refusal has to come
  // from comparing the text.
  ASSERT_TRUE(correct_transcript(db.repo(), "s", evidence_message, "I lead a team."));
  EXPECT_EQ(decide_profile_review(db.repo(), accept(review("a"))).error(),
            DbError::not_found("Speech evidence changed. Generate a new review."));
  // Restores the quote, so that the next refusal can only come from the profile's revision.
  ASSERT_TRUE(correct_transcript(db.repo(), "s", evidence_message, "I now lead the platform team."));

  // The profile is now at 150 while the proposal still says 100.
  db.exec("UPDATE profiles SET updated_at = 150");
  EXPECT_EQ(decide_profile_review(db.repo(), accept(review("a"))).error(),
            DbError::not_found("Profile changed. Generate a new review."));
  EXPECT_EQ((**get_profile(db.repo(), "p")).jobTitle, "Developer");
  EXPECT_EQ(pending("s"), std::vector<std::string>{"a"});

  // A dismissal checks neither the evidence nor the profile; deciding twice is refused.
  db.exec("DELETE FROM messages");
  ASSERT_TRUE(decide_profile_review(db.repo(), {"a", std::nullopt}));
  EXPECT_EQ(decide_profile_review(db.repo(), {"a", std::nullopt}).error(), DbError::not_found("Review changed."));
}

}  // namespace
}  // namespace parlune::db
