// The research report read strictly from an answer of the responses form:
// only a complete answer resting on a web search and a checkable https source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/app_error.h"
#include "research/research_report_record.h"

namespace parlune::research {

inline constexpr std::size_t kMaxReportBytes = 11'000;
inline constexpr std::size_t kMaxSourceLinkBytes = 2000;
inline constexpr std::size_t kMaxCitationTitleChars = 240;

lib::AppError research_error(std::string_view details);  // Research, "error.internal"

// At most 2000 bytes that the browser's URL reader (WHATWG) reads as an https
// URL with a host and no credentials.
bool is_https_source_link(std::string_view link);
// Such a link as that reader writes it back, the one address the launcher is
// given; nothing for any other link.
std::optional<std::string> https_source_address(std::string_view link);

// The report dated with the UTC day of base::now_unix_millis().
Result<CompanyResearchReport, lib::AppError> parse_research_response(const nlohmann::json& answer,
                                                                     const std::string& company_id,
                                                                     const std::string& model);

}  // namespace parlune::research
