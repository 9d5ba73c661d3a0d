// One job analysis: the snapshot of the plan and its profile, a current
// stored analysis reused unless a fresh one is forced, otherwise the AI's
// reply read strictly, checked against the paragraphs and stored.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "account/account_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "job_analysis/analysis_record.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"

namespace parlune::job_analysis {

inline constexpr std::size_t kMaxReplyBytes = 48'000;
inline constexpr std::uint32_t kAnalysisOutputTokens = 4096;

// What a run uses, owned: a run that lost its race may end after its caller.
struct AnalysisRunContext {
  db::DbRepo db;
  std::shared_ptr<lib::AppHandle> app;
  std::shared_ptr<account::AccountState> account;  // none: the managed route is not configured
};

// The system instruction, in the reply language of "en-US" or "id-ID".
std::string analysis_instruction(std::string_view language);

Result<JobAnalysisView, lib::AppError> run_job_analysis(const AnalysisRunContext& context,
                                                        const AnalysisRequest& request,
                                                        const rt::CancellationToken& token);

}  // namespace parlune::job_analysis
