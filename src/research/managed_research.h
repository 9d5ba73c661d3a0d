// A company research through the managed service: POST /v1/ai/research for
// the signed-in account, its answer (the responses form, relayed) read whole
// by the same parser.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "account/account_state.h"
#include "base/result.h"
#include "interviews/company_profile_record.h"
#include "lib/app_error.h"
#include "research/report_reader.h"
#include "rt/cancellation_token.h"

namespace parlune::research {

// The request body, with a new request id for every research.
std::string managed_research_body(const interviews::CompanyProfile& company);

// The answer's body as it arrived: the model it names (else "managed") and the report.
Result<CompanyResearchReport, lib::AppError> read_managed_research(std::string_view body,
                                                                   const std::string& company_id);

// No account state: Configuration, before any request.
Result<CompanyResearchReport, lib::AppError> run_managed_research(const interviews::CompanyProfile& company,
                                                                  std::shared_ptr<account::AccountState> account,
                                                                  std::chrono::milliseconds request_limit,
                                                                  const rt::CancellationToken& token);

}  // namespace parlune::research
