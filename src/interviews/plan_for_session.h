// The interview plan a session (or a saved configuration) may use: a stored
// plan of the given profile that is neither completed nor cancelled.
#pragma once

#include <optional>
#include <string>

#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/repo.h"
#include "interviews/interview_plan_record.h"
#include "lib/app_error.h"

namespace parlune::interviews {

Result<InterviewPlan, lib::AppError> load_plan_for_session(const db::DbRepo& db, const std::string& plan_id,
                                                           const std::optional<std::string>& profile_id);

// A session's plan as its start read it, with its company's name: empty when
// the plan names no company or that company is not stored.
struct SessionPlan {
  InterviewPlan plan;
  std::string company_name;
};

// load_plan_for_session, then the company the plan names.
Result<SessionPlan, lib::AppError> load_session_plan(const db::DbRepo& db, const std::string& plan_id,
                                                     const std::optional<std::string>& profile_id);

// Every check a configuration passes before it is stored: the assistant's own
// (assistant::validate_assistant_config), then the plan it names, if any.
Result<void, lib::AppError> validate_config_and_plan(const assistant::AssistantConfig& config, const db::DbRepo& db);

}  // namespace parlune::interviews
