/*
 * Keeps a single job slot, whose lock each function holds for its whole body, so claims, releases
 * and cancels never interleave.
 */
#include "job_analysis/analysis_work.h"

#include <utility>

namespace parlune::job_analysis {

Result<rt::CancellationToken, lib::AppError> claim_analysis_work(AnalysisWork& work, std::string request_id) {
  auto slot = work.slot.lock();
  if (*slot) return unexpected(lib::analysis_error("busy"));
  rt::CancellationToken token;
  *slot = AnalysisJob{std::move(request_id), token};
  return token;
}

void release_analysis_work(AnalysisWork& work, const rt::CancellationToken& token) {
  auto slot = work.slot.lock();
  // A token from an earlier claim doesn't match, so a late release can't empty a slot that a newer
  // job has filled.
  if (*slot && (*slot)->token.same_as(token)) slot->reset();
}

void cancel_analysis_work(AnalysisWork& work, std::optional<std::string_view> request_id) {
  auto slot = work.slot.lock();
  if (*slot && (!request_id || (*slot)->requestId == *request_id)) (*slot)->token.cancel();
}

}  // namespace parlune::job_analysis
