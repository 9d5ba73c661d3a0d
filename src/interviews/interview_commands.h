// The six commands of interview plans and companies. The four that change
// data refuse while a session runs or is finalized; every change tells all
// windows with "interviews-changed".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "interviews/company_profile_record.h"
#include "interviews/interview_plan_record.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::interviews {

inline constexpr std::string_view kInterviewsChangedEvent = "interviews-changed";

// Takes command_sender, then status, each briefly and never together.
Result<void, lib::AppError> ensure_no_live_session(app_session::AppSessionState& sessions);

Result<std::vector<InterviewPlan>, lib::AppError> interview_list(const db::DbRepo& db);
// Trims title and position; both times become the save time (the first creation time stays stored).
Result<void, lib::AppError> interview_save(InterviewPlan plan, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions);
// Refused while the stored assistant configuration selects the plan.
Result<void, lib::AppError> interview_delete(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                             app_session::AppSessionState& sessions);
Result<std::vector<CompanyProfile>, lib::AppError> company_list(const db::DbRepo& db);
Result<void, lib::AppError> company_save(CompanyProfile company, lib::AppHandle& app, const db::DbRepo& db,
                                         app_session::AppSessionState& sessions);
Result<void, lib::AppError> company_delete(const std::string& id, lib::AppHandle& app, const db::DbRepo& db,
                                           app_session::AppSessionState& sessions);

void register_interview_commands(lib::CommandRegistry& commands);

}  // namespace parlune::interviews
