// The one running job analysis: its request id, so that the page can cancel
// the run it started and no other, and its token. The start command fills and
// empties the slot; cancels only fire the token.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "rt/cancellation_token.h"
#include "rt/guarded.h"

namespace parlune::job_analysis {

inline constexpr std::chrono::seconds kAnalysisTimeLimit{75};

struct AnalysisJob {
  std::string requestId;
  rt::CancellationToken token;
};

struct AnalysisWork {
  rt::Guarded<std::optional<AnalysisJob>> slot;
  // The limit of later runs; test builds shorten it.
  std::atomic<std::chrono::milliseconds::rep> limit_ms{
      std::chrono::duration_cast<std::chrono::milliseconds>(kAnalysisTimeLimit).count()};
};

// The token of a new job in the empty slot; "busy" while another job holds it.
Result<rt::CancellationToken, lib::AppError> claim_analysis_work(AnalysisWork& work, std::string request_id);
// Empties the slot while it still holds the job of that token.
void release_analysis_work(AnalysisWork& work, const rt::CancellationToken& token);
// Cancels the running job when its request id is the one given, or whatever
// runs when none is given; the job's start then releases the slot.
void cancel_analysis_work(AnalysisWork& work, std::optional<std::string_view> request_id = std::nullopt);

}  // namespace parlune::job_analysis
