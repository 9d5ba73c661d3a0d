// What the job-analysis section shows for one plan: the fingerprint of the
// snapshot that can be built now (or why none can), beside the owner's stored
// analysis, so that the page can tell a current analysis from a stale one.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "db/repo.h"
#include "job_analysis/analysis_record.h"
#include "lib/app_error.h"

namespace parlune::job_analysis {

Result<JobAnalysisView, lib::AppError> load_analysis_view(const db::DbRepo& db, const std::string& owner,
                                                          const std::string& plan_id, std::string_view language);

}  // namespace parlune::job_analysis
