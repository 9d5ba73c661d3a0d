// A company research through the OpenAI responses API with the user's own
// key: one request with the web-search tool, its answer read whole.
#pragma once

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "interviews/company_profile_record.h"
#include "lib/app_error.h"
#include "net/http_client.h"
#include "research/report_reader.h"
#include "rt/cancellation_token.h"
#include "secrets/provider_credentials.h"

namespace parlune::research {

inline constexpr std::size_t kMaxResearchAnswerBytes = 256'000;

// The request body, keys ascending.
std::string own_key_research_body(const interviews::CompanyProfile& company, const std::string& model);

Result<CompanyResearchReport, lib::AppError> run_own_key_research(const interviews::CompanyProfile& company,
                                                                  const secrets::ProviderCredentials& credentials,
                                                                  const net::HttpClient& client,
                                                                  std::chrono::milliseconds request_limit,
                                                                  const rt::CancellationToken& token);

}  // namespace parlune::research
