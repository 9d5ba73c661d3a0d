/*
 * Runs the SQL behind proposed profile changes: storing a session's batch, listing or fetching
 * pending ones, and settling one by dismissal or acceptance. Each public function hands a body to
 * DbRepo::run, and the two that write do so inside in_transaction, so their steps take effect
 * together or not at all. A proposal can be settled only while its status is 'pending'. Acceptance
 * also requires that the quoted evidence still stands in a candidate message and that the
 * profile's updated_at equals the expected revision.
 */
#include "db/profile_review.h"

#include "db/db_texts.h"
#include "db/sqlite/transaction.h"
#include "records/codec.h"

namespace parlune::db {

namespace {

// The TEXT key carries no order, so the table's implicit rowid supplies the order of insertion.
constexpr std::string_view kListPending =
    "SELECT payload FROM profile_reviews WHERE session_id=?1 AND status='pending' ORDER BY rowid";
constexpr std::string_view kDeletePending = "DELETE FROM profile_reviews WHERE session_id=?1 AND status='pending'";
// Status is left out on purpose of the table default, which makes a new row 'pending'.
constexpr std::string_view kInsertReview =
    "INSERT INTO profile_reviews(id,session_id,profile_id,payload) VALUES(?1,?2,?3,?4)";
constexpr std::string_view kSelectPending = "SELECT payload FROM profile_reviews WHERE id=?1 AND status='pending'";
constexpr std::string_view kIsPending = "SELECT EXISTS(SELECT 1 FROM profile_reviews WHERE id=?1 AND status='pending')";
constexpr std::string_view kSetStatus = "UPDATE profile_reviews SET status=?1 WHERE id=?2";
// The evidence must occur word for word in that one message; instr is case-sensitive, so a later
// transcript correction can make a proposal unacceptable.
constexpr std::string_view kEvidenceHolds =
    "SELECT EXISTS(SELECT 1 FROM messages WHERE id=?1 AND session_id=?2 AND role='candidate' AND instr(content,?3)>0)";
constexpr std::string_view kWriteJobTitle =
    "UPDATE profiles SET job_title=?1,updated_at=?2 WHERE id=?3 AND updated_at=?4";
constexpr std::string_view kWriteResumeDigest =
    "UPDATE profiles SET resume_digest=?1,updated_at=?2 WHERE id=?3 AND updated_at=?4";
constexpr std::string_view kWriteNotes = "UPDATE profiles SET notes=?1,updated_at=?2 WHERE id=?3 AND updated_at=?4";
// Keeps the other pending proposals made from the same revision applicable.
constexpr std::string_view kMoveRevision =
    "UPDATE profile_reviews SET payload=json_set(payload,'$.profileRevision',?1) "
    "WHERE profile_id=?2 AND status='pending' AND json_extract(payload,'$.profileRevision')=?3";

Result<profile_review::ProfileReview, DbError> read_review(Row& row) {
  auto review = records::from_json_text<profile_review::ProfileReview>(row.text(0));
  if (!review) return unexpected(DbError::not_found(texts::kInvalidProfileReview));
  return std::move(*review);
}

Result<void, DbError> accept(Connection& c, const std::string& id, const ReviewAcceptance& a) {
  auto evidence = c.query_integer(kEvidenceHolds, a.message_id, a.session_id, a.evidence);
  if (!evidence) return unexpected(std::move(evidence.error()));
  if (*evidence == 0) return unexpected(DbError::not_found(texts::kEvidenceChanged));

  // Only the column chosen by the field is written, although the acceptance carries all three
  // texts.
  auto written = a.field == "jobTitle"
                     ? c.execute(kWriteJobTitle, a.job_title, a.new_revision, a.profile_id, a.expected_revision)
                 : a.field == "resumeDigest"
                     ? c.execute(kWriteResumeDigest, a.resume_digest, a.new_revision, a.profile_id, a.expected_revision)
                     : c.execute(kWriteNotes, a.notes, a.new_revision, a.profile_id, a.expected_revision);
  if (!written) return unexpected(std::move(written.error()));
  // The id is the primary key, so the count is 1 or 0; 0 means that the profile is gone or its
  // updated_at is no longer the expected one.
  if (*written != 1) return unexpected(DbError::not_found(texts::kProfileChanged));

  // With expected 100 and new 105, this profile's pending proposals at 100 move to 105, while one
  // at 90 stays there and would fail the revision check above.
  if (auto moved = c.execute(kMoveRevision, a.new_revision, a.profile_id, a.expected_revision); !moved) {
    return unexpected(std::move(moved.error()));
  }
  return c.execute(kSetStatus, "accepted", id).map(ignore_count);
}

}  // namespace

Result<std::vector<profile_review::ProfileReview>, DbError> list_pending_reviews(const DbRepo& db,
                                                                                 std::string session_id) {
  return db.run([session_id = std::move(session_id)](Connection& c) {
    return c.query_all(kListPending, read_review, session_id);
  });
}

// An empty list just clears the pending rows. The delete goes by the session_id argument but each
// insert by review.sessionId, so both must name the same session. An id already used by a decided
// proposal violates the primary key and undoes the whole replacement.
Result<void, DbError> replace_pending_reviews(const DbRepo& db, std::string session_id,
                                              std::vector<profile_review::ProfileReview> reviews) {
  return db.run([session_id = std::move(session_id), reviews = std::move(reviews)](Connection& c) {
    return in_transaction(c, [&](Connection& t) -> Result<void, DbError> {
      if (auto deleted = t.execute(kDeletePending, session_id); !deleted) {
        return unexpected(std::move(deleted.error()));
      }
      for (const auto& review : reviews) {
        auto inserted =
            t.execute(kInsertReview, review.id, review.sessionId, review.profileId, records::to_json_text(review));
        if (!inserted) return unexpected(std::move(inserted.error()));
      }
      return {};
    });
  });
}

Result<std::optional<std::string>, DbError> get_pending_review(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) {
    return c.query_first(
        kSelectPending, [](Row& row) { return row.text(0); }, id);
  });
}

Result<void, DbError> decide_profile_review(const DbRepo& db, ReviewDecision decision) {
  return db.run([d = std::move(decision)](Connection& c) {
    return in_transaction(c, [&](Connection& t) -> Result<void, DbError> {
      // Checked in the same transaction as the write, so a second decision on the same id ends
      // here with kReviewChanged.
      auto pending = t.query_integer(kIsPending, d.id);
      if (!pending) return unexpected(std::move(pending.error()));
      if (*pending == 0) return unexpected(DbError::not_found(texts::kReviewChanged));
      if (!d.acceptance) return t.execute(kSetStatus, "dismissed", d.id).map(ignore_count);
      return accept(t, d.id, *d.acceptance);
    });
  });
}

}  // namespace parlune::db
