/*
 * Reads the plan's source, makes a snapshot of it and hashes that, then looks up the analysis
 * stored for the owner under the profile id the source names. A storage error in either read fails
 * the call.
 */
#include "job_analysis/analysis_view.h"

#include "db/job_analysis.h"
#include "job_analysis/fingerprint.h"
#include "job_analysis/snapshot.h"
#include "lib/error_conversions.h"

namespace parlune::job_analysis {

Result<JobAnalysisView, lib::AppError> load_analysis_view(const db::DbRepo& db, const std::string& owner,
                                                          const std::string& plan_id, std::string_view language) {
  auto source = lib::map_storage_result(db::load_analysis_source(db, plan_id));
  if (!source) return unexpected(std::move(source.error()));
  JobAnalysisView view{.profileName = source->profile_name, .fingerprint = {}, .issue = {}, .analysis = {}};
  // A snapshot that can't be built is no failure: the reason goes into issue, the fingerprint
  // stays empty and the stored analysis is still returned.
  if (auto built = build_analysis_snapshot(*source, language)) {
    view.fingerprint = analysis_fingerprint(built->json);
  } else {
    view.issue = std::move(built.error());
  }
  auto stored = lib::map_storage_result(db::get_job_analysis(db, owner, plan_id, source->profile_id));
  if (!stored) return unexpected(std::move(stored.error()));
  view.analysis = std::move(*stored);
  return view;
}

}  // namespace parlune::job_analysis
