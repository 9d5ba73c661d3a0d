/*
 * Puts an accepted text into one field of a profile in memory, or refuses it with a reason. The
 * proposal's field name picks the string to change, the revision and the quoted passage show
 * whether the proposal still fits, and length and token limits bound the result.
 */
#include "profile_review/review_apply.h"

#include "base/unicode_text.h"
#include "profile/budget.h"
#include "profile_review/review_texts.h"

namespace parlune::profile_review {
namespace {

constexpr std::size_t kMaxJobTitleBytes = 300;
constexpr std::size_t kMaxTextFieldBytes = 16000;

}  // namespace

std::string* profile_review_field(profile::Profile& profile, std::string_view field) {
  if (field == "notes") return &profile.notes;
  if (field == "resumeDigest") return &profile.resumeDigest;
  if (field == "jobTitle") return &profile.jobTitle;
  return nullptr;
}

std::size_t count_occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  // The search resumes after the whole match, so "aa" in "aaaa" counts 2, not 3. An empty part
  // would never advance.
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

Result<void, lib::AppError> apply_profile_review(profile::Profile& profile, const ProfileReview& review,
                                                 std::string_view accepted) {
  std::string* current = profile_review_field(profile, review.field);
  if (current == nullptr) return unexpected(lib::refusal(texts::kInvalidField));
  if (profile.updatedAt != review.profileRevision) return unexpected(lib::refusal(texts::kProfileMovedOn));
  // Exactly one match is required, so that the find below cannot replace a different passage than
  // the one proposed.
  if (!review.before.empty() && count_occurrences(*current, review.before) != 1) {
    return unexpected(lib::refusal(texts::kProfileMovedOn));
  }
  // The size is measured before trimming, so surrounding blanks count towards the limit.
  if (accepted.size() > kMaxFactBytes || base::is_blank(accepted)) return unexpected(lib::refusal(texts::kFactSize));
  const std::string_view fact = base::trim_unicode_space(accepted);
  std::string updated;
  if (!review.before.empty()) {
    updated = *current;
    updated.replace(updated.find(review.before), review.before.size(), fact);
    const std::size_t limit = review.field == "jobTitle" ? kMaxJobTitleBytes : kMaxTextFieldBytes;
    if (updated.size() > limit) return unexpected(lib::refusal(texts::kFieldTooLong));
  } else {
    if (review.field != "notes") return unexpected(lib::refusal(texts::kMissingOriginal));
    // Trimming also removes the joining newline when the notes were empty, which leaves just the
    // fact.
    updated = std::string(base::trim_unicode_space(*current + "\n" + std::string(fact)));
    if (updated.size() > kMaxTextFieldBytes) return unexpected(lib::refusal(texts::kFieldTooLong));
  }
  *current = std::move(updated);
  // The budget is checked on the changed profile, so after this refusal the caller's object
  // already holds the new text and must not be stored.
  const auto budget = profile::compute_token_budget(profile.resumeDigest, profile.jobDescription, profile.notes,
                                                    profile.customInstructions);
  if (!budget.isValid) return unexpected(lib::refusal(texts::kOverBudget));
  return {};
}

}  // namespace parlune::profile_review
