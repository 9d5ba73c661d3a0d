// job_analysis_get, job_analysis_start, job_analysis_select and
// job_analysis_cancel. One analysis runs at a time in AnalysisWork; the start
// waits for it under the time limit and the job's token, whichever ends first.
#pragma once

#include <string>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "job_analysis/analysis_record.h"
#include "job_analysis/analysis_work.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::job_analysis {

Result<JobAnalysisView, lib::AppError> job_analysis_get(const std::string& plan_id, const std::string& language,
                                                        lib::AppHandle& app, const db::DbRepo& db);
Result<JobAnalysisView, lib::AppError> job_analysis_start(const AnalysisRequest& request, lib::AppHandle& app,
                                                          const db::DbRepo& db, app_session::AppSessionState& sessions,
                                                          AnalysisWork& work);
Result<void, lib::AppError> job_analysis_select(const AnalysisSelection& selection, lib::AppHandle& app,
                                                const db::DbRepo& db);

void register_job_analysis_commands(lib::CommandRegistry& commands);

}  // namespace parlune::job_analysis
