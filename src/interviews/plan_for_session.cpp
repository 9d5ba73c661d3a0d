/*
 * Loads the interview plan a session or configuration names and refuses it if it is missing,
 * belongs to another profile or is closed. The session start variant adds the company name, and
 * the configuration check runs the same loading for its refusals alone, so both apply one set of
 * rules.
 */
#include "interviews/plan_for_session.h"

#include "assistant/config_validation.h"
#include "db/interviews.h"
#include "interviews/interview_texts.h"
#include "interviews/record_checks.h"
#include "lib/error_conversions.h"

namespace parlune::interviews {

Result<InterviewPlan, lib::AppError> load_plan_for_session(const db::DbRepo& db, const std::string& plan_id,
                                                           const std::optional<std::string>& profile_id) {
  auto plan = lib::map_storage_result(db::get_interview_plan(db, plan_id));
  if (!plan) return unexpected(std::move(plan.error()));
  if (!*plan) return unexpected(interview_refusal(texts::kPlanMissing));
  // An absent profile id is refused as well: a plan has an owner, so it cannot be used without a
  // profile.
  if (!profile_id || *profile_id != (*plan)->profileId) {
    return unexpected(interview_refusal(texts::kPlanOfAnotherProfile));
  }
  if ((*plan)->status == InterviewStatus::completed || (*plan)->status == InterviewStatus::cancelled) {
    return unexpected(interview_refusal(texts::kPlanClosed));
  }
  return std::move(**plan);
}

Result<SessionPlan, lib::AppError> load_session_plan(const db::DbRepo& db, const std::string& plan_id,
                                                     const std::optional<std::string>& profile_id) {
  auto plan = load_plan_for_session(db, plan_id, profile_id);
  if (!plan) return unexpected(std::move(plan.error()));
  // The plan is moved in first, so the company id below has to be read from `session_plan` and no
  // longer from `plan`.
  SessionPlan session_plan{std::move(*plan), {}};
  if (const auto& company_id = session_plan.plan.companyId) {
    auto company = lib::map_storage_result(db::get_company(db, *company_id));
    if (!company) return unexpected(std::move(company.error()));
    // A company that is not stored is no error and leaves the name empty, while a failed read does
    // end the load.
    if (*company) session_plan.company_name = std::move((*company)->name);
  }
  return session_plan;
}

Result<void, lib::AppError> validate_config_and_plan(const assistant::AssistantConfig& config, const db::DbRepo& db) {
  if (auto valid = assistant::validate_assistant_config(config, db); !valid) return valid;
  if (config.interviewPlanId) {
    // Loaded only for its checks; the plan itself is dropped.
    auto plan = load_plan_for_session(db, *config.interviewPlanId, config.profileId);
    if (!plan) return unexpected(std::move(plan.error()));
  }
  return {};
}

}  // namespace parlune::interviews
