// Applying an accepted proposal to a profile, without touching the database.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "profile/profile_record.h"
#include "profile_review/profile_review_record.h"

namespace parlune::profile_review {

inline constexpr std::size_t kMaxFactBytes = 3000;

// The profile's text for "notes", "resumeDigest" or "jobTitle"; none for any other name.
std::string* profile_review_field(profile::Profile& profile, std::string_view field);

// Non-overlapping occurrences of `part` in `text`; `part` is not empty.
std::size_t count_occurrences(std::string_view text, std::string_view part);

// Replaces the proposal's passage by the trimmed accepted text (or appends it
// to the notes), under the revision, length and budget rules.
Result<void, lib::AppError> apply_profile_review(profile::Profile& profile, const ProfileReview& review,
                                                 std::string_view accepted);

}  // namespace parlune::profile_review
