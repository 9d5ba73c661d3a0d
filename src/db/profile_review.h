// Profile changes proposed from a session (table `profile_reviews`) and the
// user's decision on one of them, applied to the profile only while the
// profile is still at the revision the proposal was made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "profile_review/profile_review_record.h"

namespace parlune::db {

// What accepting a proposal writes, taken by the caller from the decoded proposal and the changed profile.
struct ReviewAcceptance {
  std::string session_id;
  std::string profile_id;
  std::string field;  // "jobTitle", "resumeDigest"; anything else changes the notes
  std::string evidence;
  std::int64_t message_id = 0;
  std::int64_t expected_revision = 0;  // the proposal's profileRevision
  std::string job_title;               // the profile's three texts after the change
  std::string resume_digest;
  std::string notes;
  std::int64_t new_revision = 0;  // above the expected one
};

struct ReviewDecision {
  std::string id;
  std::optional<ReviewAcceptance> acceptance;  // none: a dismissal
};

// The session's pending proposals in the order they were stored.
Result<std::vector<profile_review::ProfileReview>, DbError> list_pending_reviews(const DbRepo& db,
                                                                                 std::string session_id);
// Replaces the session's pending proposals; decided ones stay.
Result<void, DbError> replace_pending_reviews(const DbRepo& db, std::string session_id,
                                              std::vector<profile_review::ProfileReview> reviews);
// The stored payload of a proposal that is still pending.
Result<std::optional<std::string>, DbError> get_pending_review(const DbRepo& db, std::string id);
// Dismisses, or accepts into the profile, one pending proposal in one transaction.
Result<void, DbError> decide_profile_review(const DbRepo& db, ReviewDecision decision);

}  // namespace parlune::db
