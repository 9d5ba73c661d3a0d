/*
 * Fetches the owner's stored analysis, rebuilds the snapshot from the plan as it is now and
 * compares fingerprints before picking requirements. The ids come from the supplied link or else
 * from the stored selection, and their texts from the stored analysis.
 */
#include "job_analysis/practice_link.h"

#include "db/job_analysis.h"
#include "job_analysis/fingerprint.h"
#include "job_analysis/owner.h"
#include "job_analysis/selection.h"
#include "job_analysis/snapshot.h"
#include "lib/error_conversions.h"

namespace parlune::job_analysis {

Result<std::optional<practice::PracticeAnalysis>, lib::AppError> resolve_practice_analysis(
    const db::DbRepo& db, lib::AppHandle& app, const std::shared_ptr<account::AccountState>& account,
    const std::string& plan_id, const std::string& profile_id,
    const std::optional<practice::PracticeAnalysis>& supplied) {
  using Answer = Result<std::optional<practice::PracticeAnalysis>, lib::AppError>;
  // Out of date: an error when the practice named the analysis, else nothing to cover.
  const auto outdated = [&]() -> Answer {
    if (supplied) return unexpected(lib::analysis_error("stale"));
    return std::nullopt;
  };
  auto owner = analysis_owner(db, app, account);
  if (!owner) return unexpected(std::move(owner.error()));
  auto stored = lib::map_storage_result(db::get_job_analysis(db, *owner, plan_id, profile_id));
  if (!stored) return unexpected(std::move(stored.error()));
  if (!*stored) return outdated();
  const JobAnalysis& analysis = **stored;
  auto source = lib::map_storage_result(db::load_analysis_source(db, plan_id));
  if (!source) return unexpected(std::move(source.error()));
  // Uses the language the analysis was made in, so that a difference in fingerprint comes from the
  // plan's data and not from another choice of language.
  auto built = build_analysis_snapshot(*source, analysis.snapshot.language);
  if (!built || analysis_fingerprint(built->json) != analysis.fingerprint) return outdated();
  // A re-run gets a new id, so a link to the earlier analysis is outdated even when both
  // fingerprints are equal.
  if (supplied && (supplied->analysisId != analysis.id || supplied->fingerprint != analysis.fingerprint)) {
    return outdated();
  }
  const auto& ids = supplied ? supplied->requirementIds : analysis.selectedIds;
  // Must come before the selection, which refuses an empty list; here no ids just means nothing to
  // cover.
  if (ids.empty()) return std::nullopt;
  auto chosen = select_analysis_requirements(analysis, ids);
  if (!chosen) return unexpected(lib::analysis_error(chosen.error()));
  return std::optional<practice::PracticeAnalysis>(std::move(*chosen));
}

}  // namespace parlune::job_analysis
