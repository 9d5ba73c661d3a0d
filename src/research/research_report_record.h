// The company briefing a web research gives: its text, the sources cited in
// it with their places (in characters of the text), the date, the model and
// the usage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace parlune::research
