// The stored job-requirement analyses (table `job_analyses`), one per owner,
// plan and profile, and the plan and profile data an analysis is built from.
// Every refusal is a reason word that the job-analysis service turns into its error.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "job_analysis/analysis_record.h"
#include "job_analysis/snapshot.h"

namespace parlune::db {

inline constexpr const char* kAnalysisPlan = "analysis.plan";
inline constexpr const char* kAnalysisMode = "analysis.mode";
inline constexpr const char* kAnalysisStale = "analysis.stale";
inline constexpr const char* kAnalysisResponse = "analysis.response";

// The plan's texts and its profile's; a plan of a mode other than interview or technical is refused.
Result<job_analysis::AnalysisSource, DbError> load_analysis_source(const DbRepo& db, std::string plan_id);
// The owner's analysis, while the plan still belongs to that profile.
Result<std::optional<job_analysis::JobAnalysis>, DbError> get_job_analysis(const DbRepo& db, std::string owner,
                                                                           std::string plan_id, std::string profile_id);
// Stores the analysis only while it still fits the plan and profile as they
// are now (its fingerprint is rebuilt inside the transaction). Without
// `expected_id` it replaces the owner's analysis of the plan and profile; with
// it, only the stored analysis of that id is replaced.
Result<void, DbError> save_job_analysis(const DbRepo& db, std::string owner, job_analysis::JobAnalysis analysis,
                                        std::optional<std::string> expected_id);

}  // namespace parlune::db
