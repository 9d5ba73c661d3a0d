// The interview plan's part of an answer prompt: for an interview the stage,
// the preparation notes and the candidate's own questions; for another mode
// the planned topic as preparation data; then the plan's company research.
#pragma once

#include <optional>
#include <string>

#include "interviews/company_profile_record.h"
#include "interviews/interview_plan_record.h"

namespace parlune::ai {

// Each text is cut to its budget of characters.
std::string plan_prompt_text(const interviews::InterviewPlan& plan, bool interview,
                             const std::optional<interviews::CompanyProfile>& company);

}  // namespace parlune::ai
