/*
 * Lists, saves and deletes interview plans and companies and registers these operations as
 * commands. A save goes through the live-session guard, the field checks, trimming and time
 * stamps, then stores the record as JSON and only after success emits the change event. Saving a
 * plan also checks the profile and script it refers to, and deleting one first looks at the
 * assistant configuration. The two lists read straight from storage, with neither guard nor event.
 */
#include "interviews/interview_commands.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "assistant/config_store.h"
#include "base/clock.h"
#include "base/unicode_text.h"
#include "db/interviews.h"
#include "db/profiles.h"
#include "db/teleprompter.h"
#include "interviews/interview_texts.h"
#include "interviews/record_checks.h"
#include "lib/error_conversions.h"
#include "records/codec.h"

namespace parlune::interviews {
namespace {

// Called once the change is stored, so a failure is logged and not returned: the command itself
// has succeeded. The event carries no data, so a listener has to read the lists again to see the
// change.
void emit_changed(lib::AppHandle& app) {
  if (auto emitted = app.emit(kInterviewsChangedEvent, nullptr); !emitted) {
    spdlog::warn("interviews-changed could not be emitted: {}", emitted.error());
  }
}

// Covers what the field checks cannot know without storage: the profile must exist, and the
// introduction script, if one is named, must belong to it.
Result<void, lib::AppError> check_plan_references(const InterviewPlan& plan, const db::DbRepo& db) {
  auto owner = lib::map_storage_result(db::get_profile(db, plan.profileId));
  if (!owner) return unexpected(std::move(owner.error()));
  if (!*owner) return unexpected(interview_refusal(texts::kProfileNotSaved));
  if (!plan.introductionScriptId) return {};
  // The list holds scripts of the plan's profile only, so finding the id in it proves ownership.
  // An unknown script and one of another profile get the same refusal.
  auto scripts = lib::map_storage_result(db::list_teleprompter_scripts(db, plan.profileId));
  if (!scripts) return unexpected(std::move(scripts.error()));
  const bool own = std::any_of(scripts->begin(), scripts->end(),
                               [&](const auto& script) { return script.id == *plan.introductionScriptId; });
  if (!own) return unexpected(interview_refusal(texts::kIntroductionOfAnotherProfile));
  return {};
}

}  // namespace

Result<void, lib::AppError> ensure_no_live_session(app_session::AppSessionState& sessions) {
  // The lock is a temporary that ends with this statement, so it is already released when
  // finalizing() is called. A present sender means that a session is running.
  const bool running = sessions.command_sender.lock()->has_value();
  if (running || sessions.finalizing()) {
    return unexpected(interview_refusal(texts::kSessionRunning));
  }
  return {};
}

Result<std::vector<InterviewPlan>, lib::AppError> interview_list(const db::DbRepo& db) {
  return lib::map_storage_result(db::list_interview_plans(db));
}

Result<void, lib::AppError> interview_save(InterviewPlan plan, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions) {
  if (auto idle = ensure_no_live_session(sessions); !idle) return idle;
  // Checked before trimming, so surrounding spaces count towards the limits: a title of 239 bytes
  // with two spaces around it is 241 bytes and exceeds 240.
  if (auto valid = validate_interview_plan(plan); !valid) return valid;
  if (auto references = check_plan_references(plan, db); !references) return references;
  plan.title = std::string(base::trim_unicode_space(plan.title));
  plan.position = std::string(base::trim_unicode_space(plan.position));
  // Trimmed and stamped before the record is serialised, so that the payload agrees with the times
  // passed beside it.
  plan.createdAt = plan.updatedAt = base::now_unix_millis();
  std::string payload = records::to_json_text(plan);
  // The ids and times are passed beside the payload that also contains them, so both must come
  // from the same `plan`.
  auto saved = lib::map_storage_result(db::save_interview_plan(db, plan.id, plan.profileId, plan.companyId,
                                                               plan.introductionScriptId, std::move(payload),
                                                               plan.createdAt, plan.updatedAt));
  if (!saved) return saved;
  emit_changed(app);
  return {};
}

Result<void, lib::AppError> interview_delete(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                             app_session::AppSessionState& sessions) {
  if (auto idle = ensure_no_live_session(sessions); !idle) return idle;
  // If the configuration cannot be read, the delete fails too, because it is then unknown whether
  // the plan is in use.
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  // An unset interviewPlanId compares unequal to any id, so without a selected plan the delete
  // goes on.
  if (config->interviewPlanId == id) {
    return unexpected(interview_refusal(texts::kPlanInUse));
  }
  if (auto deleted = lib::map_storage_result(db::delete_interview_plan(db, id)); !deleted) return deleted;
  emit_changed(app);
  return {};
}

Result<std::vector<CompanyProfile>, lib::AppError> company_list(const db::DbRepo& db) {
  return lib::map_storage_result(db::list_companies(db));
}

// The same order as interview_save, but without a look at other records, as a company refers to
// none. Here too the name is checked before it is trimmed.
Result<void, lib::AppError> company_save(CompanyProfile company, lib::AppHandle& app, const db::DbRepo& db,
                                         app_session::AppSessionState& sessions) {
  if (auto idle = ensure_no_live_session(sessions); !idle) return idle;
  if (auto valid = validate_company(company); !valid) return valid;
  company.name = std::string(base::trim_unicode_space(company.name));
  company.createdAt = company.updatedAt = base::now_unix_millis();
  std::string payload = records::to_json_text(company);
  auto saved = lib::map_storage_result(
      db::save_company(db, company.id, std::move(payload), company.createdAt, company.updatedAt));
  if (!saved) return saved;
  emit_changed(app);
  return {};
}

// Plans that name the company are not consulted. load_session_plan copes with a company that is no
// longer stored by leaving its name empty.
Result<void, lib::AppError> company_delete(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions) {
  if (auto idle = ensure_no_live_session(sessions); !idle) return idle;
  if (auto deleted = lib::map_storage_result(db::delete_company(db, id)); !deleted) return deleted;
  emit_changed(app);
  return {};
}

// The entries after each handler supply its parameters in order, so a changed signature needs the
// same change here. Only "plan", "company" and "id" are named arguments of the call; the rest
// comes from the application.
void register_interview_commands(lib::CommandRegistry& commands) {
  commands.add("interview_list", interview_list, lib::state<db::DbRepo>);
  commands.add("interview_save", interview_save, lib::arg<InterviewPlan>("plan"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>);
  commands.add("interview_delete", interview_delete, lib::arg<std::string>("id"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>);
  commands.add("company_list", company_list, lib::state<db::DbRepo>);
  commands.add("company_save", company_save, lib::arg<CompanyProfile>("company"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>);
  commands.add("company_delete", company_delete, lib::arg<std::string>("id"), lib::app_handle, lib::state<db::DbRepo>,
               lib::state<app_session::AppSessionState>);
}

}  // namespace parlune::interviews
