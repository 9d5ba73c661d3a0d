// The company briefing a web research gives: its text, the sources cited in
// it with their places (in characters of the text), the date, the model and
// the usage. Read strictly from an answer of the responses form: only a
// complete answer resting on a web search and a checkable https source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/app_error.h"
#include "base/result.h"
#include "records/record.h"

namespace parlune::research {

struct ResearchCitation {
  std::uint32_t start = 0;  // first character of the cited span
  std::uint32_t end = 0;    // the character after it
  std::string title;
  std::string url;

  bool operator==(const ResearchCitation&) const = default;
};
PARLUNE_RECORD(ResearchCitation, start, end, title, url)

struct CompanyResearchReport {
  std::string companyId;
  std::string report;
  std::vector<ResearchCitation> citations;  // by start, never overlapping
  std::string researchedOn;                 // UTC, "YYYY-MM-DD"
  std::string model;
  std::optional<std::uint32_t> inputTokens;
  std::optional<std::uint32_t> outputTokens;
  std::uint32_t searchCalls = 0;

  bool operator==(const CompanyResearchReport&) const = default;
};
PARLUNE_RECORD(CompanyResearchReport, companyId, report, citations, researchedOn, model, inputTokens, outputTokens,
               searchCalls)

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
