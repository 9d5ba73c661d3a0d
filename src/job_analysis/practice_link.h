// The requirements a practice covers, checked against the stored analysis as
// it is now: a practice never trains on an analysis of an edited plan.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/account_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "practice/practice_analysis_record.h"

namespace parlune::job_analysis {

// With a supplied link: the same requirements with their texts read anew, or
// "stale" when the analysis it names is no longer the current one. Without:
// the stored selection of a current analysis, or none.
Result<std::optional<practice::PracticeAnalysis>, lib::AppError> resolve_practice_analysis(
    const db::DbRepo& db, lib::AppHandle& app, const std::shared_ptr<account::AccountState>& account,
    const std::string& plan_id, const std::string& profile_id,
    const std::optional<practice::PracticeAnalysis>& supplied);

}  // namespace parlune::job_analysis
