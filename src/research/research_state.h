// The one company research that may run: its token while it runs, the HTTP
// client it goes through (redirects come back, never followed) and its limits.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "net/http_client.h"
#include "rt/cancellation_token.h"
#include "rt/guarded.h"

namespace parlune::research {

inline constexpr std::chrono::seconds kResearchTimeLimit{95};
inline constexpr std::chrono::seconds kResearchRequestLimit{90};

struct ResearchState {
  rt::Guarded<std::optional<rt::CancellationToken>> running;
  std::shared_ptr<const net::HttpClient> client = std::make_shared<const net::HttpClient>();
  // Test builds shorten these for later researches.
  std::atomic<std::chrono::milliseconds::rep> limit_ms{
      std::chrono::duration_cast<std::chrono::milliseconds>(kResearchTimeLimit).count()};
  std::atomic<std::chrono::milliseconds::rep> request_limit_ms{
      std::chrono::duration_cast<std::chrono::milliseconds>(kResearchRequestLimit).count()};
};

// Fires the running research's token, if any; never waits and never fails.
void cancel_company_research(ResearchState& state);

}  // namespace parlune::research
