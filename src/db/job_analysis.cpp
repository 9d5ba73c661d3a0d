/*
 * Gathers the plan and profile data an analysis is built from, and stores and reads finished
 * analyses as JSON snapshots. Loading joins the plan with its profile and refuses plans whose
 * payload or mode does not fit. Saving loads that same source again, rebuilds the fingerprint and
 * writes only when it equals the one the analysis carries. The checks and the write share one
 * transaction. Refusals are reason words in a `NotFound` error, so callers tell them apart by text
 * and not by kind.
 */
#include "db/job_analysis.h"

#include "base/unicode_text.h"
#include "db/sqlite/transaction.h"
#include "interviews/interview_plan_record.h"
#include "job_analysis/fingerprint.h"
#include "records/codec.h"

namespace parlune::db {

namespace {

// The inner join gives no row when either the plan or its profile is missing, and both cases end
// in the same refusal.
constexpr std::string_view kSelectSource =
    "SELECT p.profile_id,f.name,f.resume_content,f.resume_digest,f.notes,p.payload "
    "FROM interview_plans p JOIN profiles f ON f.id=p.profile_id WHERE p.id=?1";
// The join compares the plan's current profile with the analysis's, so an analysis made under a
// former profile is not returned even if its row is still there.
constexpr std::string_view kSelectAnalysis =
    "SELECT a.snapshot FROM job_analyses a JOIN interview_plans p ON p.id=a.plan_id AND p.profile_id=a.profile_id "
    "WHERE a.owner=?1 AND a.plan_id=?2 AND a.profile_id=?3";
constexpr std::string_view kUpsertAnalysis =
    "INSERT INTO job_analyses(owner,plan_id,profile_id,snapshot) VALUES (?1,?2,?3,?4) "
    "ON CONFLICT(owner,plan_id,profile_id) DO UPDATE SET snapshot=excluded.snapshot";
// The id inside the stored JSON acts as a guard: if the caller expects `a1` but the row now holds
// `a2`, no row changes and the newer analysis stays.
constexpr std::string_view kReplaceSelectedAnalysis =
    "UPDATE job_analyses SET snapshot=?4 WHERE owner=?1 AND plan_id=?2 AND profile_id=?3 "
    "AND json_extract(snapshot,'$.id')=?5";

DbError refusal(const char* reason) { return DbError::not_found(reason); }

// Filled by position in `load_source`, so the field order must match the columns of
// `kSelectSource`.
struct SourceRow {
  std::string profile_id;
  std::string name;
  std::string resume_content;
  std::string resume_digest;
  std::string notes;
  std::string payload;
};

// Runs on a given connection instead of opening its own `run`, which lets `save_if_current` call
// it inside its transaction.
Result<job_analysis::AnalysisSource, DbError> load_source(Connection& c, const std::string& plan_id) {
  auto row = c.query_first(
      kSelectSource, [](Row& r) { return SourceRow{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5)}; },
      plan_id);
  if (!row) return unexpected(std::move(row.error()));
  if (!*row) return unexpected(refusal(kAnalysisPlan));
  auto fields = records::from_json_text<interviews::Fields>((*row)->payload);
  if (!fields) return unexpected(refusal(kAnalysisPlan));
  // A plan without a session mode passes; only a mode that is present and is neither of these two
  // is refused.
  if (fields->sessionMode && *fields->sessionMode != "interview" && *fields->sessionMode != "technical") {
    return unexpected(refusal(kAnalysisMode));
  }
  // The strings are moved out of this row below, so it must not be read after the return value is
  // built.
  SourceRow& source = **row;
  // The resume digest stands in for the full resume unless it is blank. Position, stage and
  // vacancy come from the plan's payload, the other texts from the profile's columns.
  return job_analysis::AnalysisSource{
      .plan_id = plan_id,
      .profile_id = std::move(source.profile_id),
      .profile_name = std::move(source.name),
      .position = std::move(fields->position),
      .stage = std::move(fields->stage),
      .resume_text =
          base::is_blank(source.resume_digest) ? std::move(source.resume_content) : std::move(source.resume_digest),
      .notes = std::move(source.notes),
      .vacancy = std::move(fields->vacancy),
  };
}

Result<void, DbError> save_if_current(Connection& c, const std::string& owner,
                                      const job_analysis::JobAnalysis& analysis,
                                      const std::optional<std::string>& expected_id) {
  const auto& snapshot = analysis.snapshot;
  auto source = load_source(c, snapshot.planId);
  if (!source) return unexpected(std::move(source.error()));
  // Built in the analysis's own language, so that the two fingerprints are made from like input.
  auto fresh = job_analysis::build_analysis_snapshot(*source, snapshot.language);
  if (!fresh) return unexpected(refusal(kAnalysisStale));
  // The profile id is compared on its own as well, because it becomes part of the key the row is
  // written under.
  if (job_analysis::analysis_fingerprint(fresh->json) != analysis.fingerprint ||
      source->profile_id != snapshot.profileId) {
    return unexpected(refusal(kAnalysisStale));
  }
  // The whole analysis is stored, not just its snapshot part; `kReplaceSelectedAnalysis` finds the
  // id at the top level of this JSON.
  const std::string text = records::to_json_text(analysis);
  if (!expected_id) {
    return c.execute(kUpsertAnalysis, owner, snapshot.planId, snapshot.profileId, text).map(ignore_count);
  }
  auto changed = c.execute(kReplaceSelectedAnalysis, owner, snapshot.planId, snapshot.profileId, text, *expected_id);
  if (!changed) return unexpected(std::move(changed.error()));
  // No row changed means that the expected analysis is gone or has been replaced since the caller
  // read it.
  if (*changed != 1) return unexpected(refusal(kAnalysisStale));
  return {};
}

}  // namespace

Result<job_analysis::AnalysisSource, DbError> load_analysis_source(const DbRepo& db, std::string plan_id) {
  return db.run([plan_id = std::move(plan_id)](Connection& c) { return load_source(c, plan_id); });
}

Result<std::optional<job_analysis::JobAnalysis>, DbError> get_job_analysis(const DbRepo& db, std::string owner,
                                                                           std::string plan_id,
                                                                           std::string profile_id) {
  return db.run([owner = std::move(owner), plan_id = std::move(plan_id), profile_id = std::move(profile_id)](
                    Connection& c) -> Result<std::optional<job_analysis::JobAnalysis>, DbError> {
    auto stored = c.query_first(
        kSelectAnalysis, [](Row& row) { return row.text(0); }, owner, plan_id, profile_id);
    if (!stored) return unexpected(std::move(stored.error()));
    // No stored analysis is a normal empty result, while stored text that cannot be read back is
    // refused below with its own reason.
    if (!*stored) return std::nullopt;
    auto analysis = records::from_json_text<job_analysis::JobAnalysis>(**stored);
    if (!analysis) return unexpected(refusal(kAnalysisResponse));
    return std::optional(std::move(*analysis));
  });
}

Result<void, DbError> save_job_analysis(const DbRepo& db, std::string owner, job_analysis::JobAnalysis analysis,
                                        std::optional<std::string> expected_id) {
  return db.run(
      [owner = std::move(owner), analysis = std::move(analysis), expected_id = std::move(expected_id)](Connection& c) {
        // The transaction keeps the source that was checked and the row that is written in step.
        // Every refusal before the write leaves the table as it was.
        return in_transaction(c, [&](Connection& t) { return save_if_current(t, owner, analysis, expected_id); });
      });
}

}  // namespace parlune::db
