// The research report read strictly from an answer of the responses form:
// only a complete answer resting on a web search and a checkable https source.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/app_error.h"
#include "base/result.h"
#include "research/research_report.h"

namespace parlune::research {

inline constexpr std::size_t kMaxReportBytes = 11'000;
inline constexpr std::size_t kMaxSourceLinkBytes = 2000;
inline constexpr std::size_t kMaxCitationTitleChars = 240;

lib::AppError research_error(std::string_view details);  // Research, "error.internal"

// An absolute https URL with a host and no credentials, at most 2000 bytes,
// read alike by the browser's URL reader and ours (so it cannot open elsewhere).
bool is_https_source_link(std::string_view link);

// The report dated with the UTC day of base::now_unix_millis().
Result<CompanyResearchReport, lib::AppError> parse_research_response(const nlohmann::json& answer,
                                                                     const std::string& company_id,
                                                                     const std::string& model);

}  // namespace parlune::research
