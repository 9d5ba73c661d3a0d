// company_research, company_research_cancel and research_open_source. One
// research runs at a time, refused during a live session; it is raced against
// its token and its overall limit, whichever ends first.
#pragma once

#include <string>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "interviews/company_profile_record.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/launcher.h"
#include "research/report_reader.h"
#include "research/research_state.h"

namespace parlune::research {

// The access mode's service (engines::service_route) is chosen when the
// research starts.
Result<CompanyResearchReport, lib::AppError> company_research(const interviews::CompanyProfile& company,
                                                              lib::AppHandle& app,
                                                              app_session::AppSessionState& sessions,
                                                              const std::shared_ptr<ResearchState>& state);
Result<void, lib::AppError> research_open_source(const std::string& url, platform::Launcher& launcher);

void register_research_commands(lib::CommandRegistry& commands);

}  // namespace parlune::research
