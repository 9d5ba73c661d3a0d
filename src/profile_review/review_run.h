// One profile review: the AI reads three profile texts and the user's own
// recent speech and proposes corrections, each quoting a stored message; the
// proposals that pass the checks replace the session's pending ones.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "profile_review/profile_review_record.h"
#include "rt/cancellation_token.h"

namespace parlune::profile_review {

inline constexpr std::size_t kTranscriptBudgetBytes = 9000;
inline constexpr std::size_t kMaxRequestBytes = 15000;
inline constexpr std::size_t kMaxReplyBytes = 16000;
inline constexpr std::uint32_t kReviewOutputTokens = 1000;
inline constexpr std::size_t kSuggestionsConsidered = 5;
inline constexpr std::size_t kShortestEvidence = 5;

// The request data: compact, every object's keys in ascending order.
std::string review_request_data(const std::string& job_title, const std::string& notes,
                                const std::string& resume_digest,
                                const std::vector<std::pair<std::int64_t, std::string>>& speech);

// The reply without a Markdown code fence, read as Output.
Result<Output, lib::AppError> read_review_reply(std::string_view reply);

Result<std::vector<ProfileReview>, lib::AppError> run_profile_review(const db::DbRepo& db, lib::AppHandle& app,
                                                                     const std::string& session_id,
                                                                     const rt::CancellationToken& token);

}  // namespace parlune::profile_review
