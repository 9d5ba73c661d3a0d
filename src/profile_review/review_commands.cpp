/*
 * Generates, lists and decides the AI's proposed corrections to a profile. Generating claims the
 * shared history work, then runs the review under a watchdog that can end it by time or by cancel.
 * Deciding loads the pending proposal and its profile, applies an accepted value to a copy in
 * memory and passes the outcome to storage in one call. Both of these look at command_sender first
 * and refuse while it is set.
 */
#include "profile_review/review_commands.h"

#include <spdlog/spdlog.h>

#include "base/clock.h"
#include "db/profile_review.h"
#include "db/profiles.h"
#include "lib/error_conversions.h"
#include "profile_review/review_apply.h"
#include "profile_review/review_run.h"
#include "profile_review/review_texts.h"
#include "records/codec.h"
#include "rt/watchdog.h"

namespace parlune::profile_review {
namespace {

using ReviewResult = Result<std::vector<ProfileReview>, lib::AppError>;

}  // namespace

ReviewResult profile_review_generate(const std::string& session_id, lib::AppHandle& app, const db::DbRepo& db,
                                     app_session::AppSessionState& sessions, history_ai::HistoryWork& work) {
  // Declared outside the block so that the claim lasts for the whole review, while the two locks
  // are released as soon as it is made.
  std::optional<history_ai::HistoryWorkClaim> claim;
  {
    // Held while the claim is made, so that command_sender cannot be set between this check and
    // the claim. The job lock is taken second; keep that order wherever both are needed.
    const auto sender = sessions.command_sender.lock();
    if (*sender) return unexpected(lib::refusal(texts::kSessionRunning));
    auto job = work.job.lock();
    claim = history_ai::HistoryWorkClaim::claim(work, *job, app.states().find<lib::BackgroundWork>().get());
    if (!claim) return unexpected(lib::refusal(texts::kAnotherReview));
  }
  // Run here, never left running: a review stored before the limit or a
  // cancel stands; one stopped before its write answers why.
  const rt::Watchdog watchdog(claim->token(), work.time_limit());
  auto reviews = run_profile_review(db, app, session_id, watchdog.token());
  if (!reviews) {
    // The watchdog is asked only after a failure, so a review that finished keeps its result even
    // if the limit passed meanwhile. When it has not fired, the review's own error is returned.
    if (const auto reason = watchdog.fired()) {
      return unexpected(lib::refusal(*reason == rt::RaceLoss::Cancelled ? texts::kCancelled : texts::kTimedOut));
    }
  }
  return reviews;
}

ReviewResult profile_review_list(const std::string& session_id, const db::DbRepo& db) {
  return lib::map_storage_result(db::list_pending_reviews(db, session_id));
}

Result<void, lib::AppError> profile_review_decide(const std::string& id, const std::optional<std::string>& value,
                                                  lib::AppHandle& app, const db::DbRepo& db,
                                                  app_session::AppSessionState& sessions) {
  // Kept to the end of the function, so the check below still holds when the decision is written.
  const auto sender = sessions.command_sender.lock();
  if (*sender) return unexpected(lib::refusal(texts::kDecideDuringSession));
  auto payload = lib::map_storage_result(db::get_pending_review(db, id));
  if (!payload) return unexpected(std::move(payload.error()));
  // An empty inner value means that no pending proposal has this id, for instance because it was
  // already decided.
  if (!*payload) return unexpected(lib::refusal(texts::kNoLongerPending));
  auto review = records::from_json_text<ProfileReview>(**payload);
  if (!review) return unexpected(lib::refusal(texts::kInvalidReview));
  auto found = lib::map_storage_result(db::get_profile(db, review->profileId));
  if (!found) return unexpected(std::move(found.error()));
  if (!*found) return unexpected(lib::refusal(texts::kProfileNotFound));
  profile::Profile profile = std::move(**found);

  // Without a value the decision keeps no acceptance, which makes it a dismissal; the profile is
  // then only looked up, not changed.
  db::ReviewDecision decision{.id = id, .acceptance = std::nullopt};
  if (value) {
    // Works on the local copy, so a refusal here leaves the stored profile and the pending
    // proposal as they were.
    if (auto applied = apply_profile_review(profile, *review, *value); !applied) return applied;
    // The job title, digest and notes all travel, although just one of them was changed. The new
    // revision is higher than the old one even if the clock went back: with updatedAt 1000 and a
    // clock at 900 it is 1001. Other proposals made from the old revision then fail the check in
    // apply_profile_review.
    decision.acceptance =
        db::ReviewAcceptance{.session_id = review->sessionId,
                             .profile_id = profile.id,
                             .field = review->field,
                             .evidence = review->evidence,
                             .message_id = review->messageId,
                             .expected_revision = review->profileRevision,
                             .job_title = profile.jobTitle,
                             .resume_digest = profile.resumeDigest,
                             .notes = profile.notes,
                             .new_revision = std::max(base::now_unix_millis(), profile.updatedAt + 1)};
  }
  if (auto decided = lib::map_storage_result(db::decide_profile_review(db, std::move(decision))); !decided) {
    return decided;
  }
  // Sent for a dismissal as well. The decision is already stored, so a failed emit is only logged.
  if (auto emitted = app.emit("profiles-changed", nullptr); !emitted) {
    spdlog::warn("profiles-changed could not be emitted after a review decision: {}", emitted.error());
  }
  return {};
}

// The bindings follow each function's parameter order. The value is optional because leaving it
// out is how a page dismisses a proposal.
void register_profile_review_commands(lib::CommandRegistry& commands) {
  commands.add("profile_review_generate", profile_review_generate, lib::arg<std::string>("sessionId"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>, lib::state<history_ai::HistoryWork>);
  commands.add("profile_review_list", profile_review_list, lib::arg<std::string>("sessionId"), lib::state<db::DbRepo>);
  commands.add("profile_review_decide", profile_review_decide, lib::arg<std::string>("id"),
               lib::optional_arg<std::string>("value"), lib::app_handle, lib::state<db::DbRepo>,
               lib::state<app_session::AppSessionState>);
}

}  // namespace parlune::profile_review
