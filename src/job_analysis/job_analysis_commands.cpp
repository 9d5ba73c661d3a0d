/*
 * Connects the app's commands to the job-analysis functions. Get and select work out the owner
 * first and then read storage. Start claims the one work slot, races the analysis against a
 * deadline and frees the slot on return, while cancel only fires the token of the matching job.
 */
#include "job_analysis/job_analysis_commands.h"

#include <chrono>

#include "account/account_state.h"
#include "base/uuid.h"
#include "db/job_analysis.h"
#include "job_analysis/analysis_view.h"
#include "job_analysis/fingerprint.h"
#include "job_analysis/owner.h"
#include "job_analysis/selection.h"
#include "job_analysis/service.h"
#include "job_analysis/snapshot.h"
#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "rt/deadline.h"

namespace parlune::job_analysis {
namespace {

using ViewResult = Result<JobAnalysisView, lib::AppError>;

// Empties the slot whatever the start's outcome; the job is in the app's
// background work meanwhile.
struct WorkRelease {
  AnalysisWork& work;
  rt::CancellationToken token;
  // Members are destroyed after the destructor's body, so the slot is emptied before this entry
  // ends.
  lib::WorkEntry entry;
  ~WorkRelease() { release_analysis_work(work, token); }
};

// analysis_owner accepts a null pointer from here: it is an error on the managed route and is
// never looked at on the own-key route.
std::shared_ptr<account::AccountState> account_of(lib::AppHandle& app) {
  return app.states().find<account::AccountState>();
}

}  // namespace

ViewResult job_analysis_get(const std::string& plan_id, const std::string& language, lib::AppHandle& app,
                            const db::DbRepo& db) {
  auto owner = analysis_owner(db, app, account_of(app));
  if (!owner) return unexpected(std::move(owner.error()));
  return load_analysis_view(db, *owner, plan_id, language);
}

ViewResult job_analysis_start(const AnalysisRequest& request, lib::AppHandle& app, const db::DbRepo& db,
                              app_session::AppSessionState& sessions, AnalysisWork& work) {
  if (!base::is_uuid_text(request.requestId)) return unexpected(lib::analysis_error("request"));
  // Comes before the claim, so a start refused here leaves the slot untouched.
  if (sessions.command_sender.lock()->has_value()) return unexpected(lib::analysis_error("active"));
  auto token = claim_analysis_work(work, request.requestId);
  if (!token) return unexpected(std::move(token.error()));
  // Built only after a successful claim, so a "busy" start releases nothing. From here on each way
  // out, the timeout included, empties the slot.
  const WorkRelease release{work, *token, lib::enter_app_work(app, lib::WorkKind::jobAnalysis, *token)};

  // The context holds shared pointers to the app and the account state, and the lambda copies the
  // request, so these live as long as the lambda does and not just as long as this call.
  AnalysisRunContext context{db, app.shared_from_this(), account_of(app)};
  // The losing run's own token fires, so it stops and never stores.
  auto raced = rt::race_deadline(*token, std::chrono::milliseconds(work.limit_ms.load()),
                                 [context = std::move(context), request](const rt::CancellationToken& run) {
                                   return run_job_analysis(context, request, run);
                                 });
  // The result holds either a RaceLoss or the run's own ViewResult, so an error the run itself
  // returned passes through unchanged below.
  if (const auto* lost = std::get_if<rt::RaceLoss>(&raced)) {
    return unexpected(lib::analysis_error(*lost == rt::RaceLoss::Cancelled ? "cancelled" : "timeout"));
  }
  return std::get<ViewResult>(std::move(raced));
}

Result<void, lib::AppError> job_analysis_select(const AnalysisSelection& selection, lib::AppHandle& app,
                                                const db::DbRepo& db) {
  auto owner = analysis_owner(db, app, account_of(app));
  if (!owner) return unexpected(std::move(owner.error()));
  auto source = lib::map_storage_result(db::load_analysis_source(db, selection.planId));
  if (!source) return unexpected(std::move(source.error()));
  std::optional<std::string> current;
  // Without a snapshot, current stays empty. An empty optional equals no fingerprint, so the
  // comparison below then ends in "stale".
  if (auto built = build_analysis_snapshot(*source, selection.language)) current = analysis_fingerprint(built->json);
  auto stored = lib::map_storage_result(db::get_job_analysis(db, *owner, selection.planId, source->profile_id));
  if (!stored) return unexpected(std::move(stored.error()));
  if (!*stored) return unexpected(lib::analysis_error("missing"));
  JobAnalysis analysis = std::move(**stored);
  // If the page and the stored analysis both hold F1 but the edited plan now hashes to F2, the
  // last test refuses. The id test catches a forced re-run, which can keep the fingerprint while
  // its requirements are new.
  if (analysis.id != selection.analysisId || analysis.fingerprint != selection.fingerprint ||
      current != selection.fingerprint) {
    return unexpected(lib::analysis_error("stale"));
  }
  // Called only for its checks on the ids; the texts it finds are dropped, since only the ids are
  // saved.
  if (auto chosen = select_analysis_requirements(analysis, selection.selectedIds); !chosen) {
    return unexpected(lib::analysis_error(chosen.error()));
  }
  analysis.selectedIds = selection.selectedIds;
  // Copied beforehand because analysis is moved into the same call, where the order in which
  // arguments are evaluated isn't fixed.
  std::string expected_id = analysis.id;
  return lib::map_storage_result(db::save_job_analysis(db, *owner, std::move(analysis), std::move(expected_id)));
}

// The binders after each handler stand in the order of its parameters, so a changed signature
// needs its binders changed too.
void register_job_analysis_commands(lib::CommandRegistry& commands) {
  commands.add("job_analysis_get", job_analysis_get, lib::arg<std::string>("planId"), lib::arg<std::string>("language"),
               lib::app_handle, lib::state<db::DbRepo>);
  commands.add("job_analysis_start", job_analysis_start, lib::arg<AnalysisRequest>("request"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>, lib::state<AnalysisWork>);
  commands.add("job_analysis_select", job_analysis_select, lib::arg<AnalysisSelection>("selection"), lib::app_handle,
               lib::state<db::DbRepo>);
  commands.add(
      "job_analysis_cancel",
      [](const std::string& request_id, AnalysisWork& work) -> Result<void, lib::AppError> {
        // The command succeeds whether or not a job has this id, so a cancel that comes after the
        // run has ended is no error.
        cancel_analysis_work(work, request_id);
        return {};
      },
      lib::arg<std::string>("requestId"), lib::state<AnalysisWork>);
}

}  // namespace parlune::job_analysis
