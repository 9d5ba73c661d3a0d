/*
 * Runs the research commands: a research is validated, given its service, entered in the single
 * running slot and raced against cancellation and the overall limit. The token in ResearchState
 * shares its state with the one being raced, so a cancel command arriving meanwhile ends the race.
 * A scope guard frees the slot when the research returns. Opening a source is separate and touches
 * no research state.
 */
#include "research/research_commands.h"

#include <spdlog/spdlog.h>

#include "engines/service_route.h"
#include "interviews/record_checks.h"
#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "net/web_link.h"
#include "research/managed_research.h"
#include "research/own_key_research.h"
#include "research/research_texts.h"
#include "rt/deadline.h"
#include "rt/task_pool.h"

namespace parlune::research {
namespace {

using ReportResult = Result<CompanyResearchReport, lib::AppError>;

// Removes the research's token whatever its outcome; the research is in the
// app's background work meanwhile.
struct RunningRelease {
  ResearchState& state;
  lib::WorkEntry entry;
  // Runs before entry is destroyed, so the slot is already free when the background work ends.
  ~RunningRelease() { state.running.lock()->reset(); }
};

}  // namespace

ReportResult company_research(const interviews::CompanyProfile& company, lib::AppHandle& app,
                              app_session::AppSessionState& sessions, const std::shared_ptr<ResearchState>& state) {
  if (auto valid = interviews::validate_company(company); !valid) return unexpected(std::move(valid.error()));
  // Copies of a token share one state, so cancelling the copy in the slot cancels this one.
  const rt::CancellationToken token;
  engines::ServiceRoute route;
  {
    // Held until the slot is claimed, so the session check cannot go stale in between. The route
    // is found before the claim, so its failure leaves the slot as it was.
    const auto sender = sessions.command_sender.lock();
    if (*sender) return unexpected(research_error(texts::kSessionRunning));
    auto found = engines::service_route(app);
    if (!found) return unexpected(std::move(found.error()));
    route = std::move(*found);
    auto running = state->running.lock();
    if (*running) return unexpected(research_error(texts::kAnotherRunning));
    *running = token;
  }
  // Created only after the claim: a call refused with kAnotherRunning must not clear the other
  // research's token.
  const RunningRelease release{*state, lib::enter_app_work(app, lib::WorkKind::companyResearch, token)};

  // Read once, so later changes leave this run alone. By default the request ends at 90 s and the
  // race at 95 s, which leaves the request 5 s to report its own, more exact error.
  const std::chrono::milliseconds request_limit(state->request_limit_ms.load());
  // The losing research's own token fires, so its request is dropped at once.
  auto raced =
      rt::race_deadline(token, std::chrono::milliseconds(state->limit_ms.load()),
                        [company, route, state, request_limit](const rt::CancellationToken& run) {
                          // The captures are by value, with state shared, so a run that loses the
                          // race needs nothing from this call's stack.
                          if (const auto* managed = std::get_if<engines::ManagedRoute>(&route)) {
                            return run_managed_research(company, managed->account, request_limit, run);
                          }
                          return run_own_key_research(company, *std::get<engines::OwnKeyRoute>(route).credentials,
                                                      *state->client, request_limit, run);
                        });
  if (const auto* lost = std::get_if<rt::RaceLoss>(&raced)) {
    return unexpected(research_error(*lost == rt::RaceLoss::Cancelled ? texts::kCancelled : texts::kTimedOut));
  }
  return std::get<ReportResult>(std::move(raced));
}

Result<void, lib::AppError> research_open_source(const std::string& url, platform::Launcher& launcher) {
  const auto address = https_source_address(url);
  if (!address) return unexpected(research_error(texts::kSourceNotHttps));
  // A worker that gives no result is folded into the same error path as a launcher failure.
  const auto opened = rt::try_run_blocking([&] {
                        return net::open_web_link(launcher, *address);
                      }).value_or(unexpected(std::string("worker failed")));
  if (opened) return {};
  spdlog::warn("A research source could not be opened: {}", opened.error());
  return unexpected(research_error(texts::kBrowserUnavailable));
}

void register_research_commands(lib::CommandRegistry& commands) {
  commands.add(
      "company_research",
      [](const interviews::CompanyProfile& company, lib::AppHandle& app,
         app_session::AppSessionState& sessions) -> ReportResult {
        // Fetched as a shared pointer, since the raced closure keeps its own share of the state.
        auto state = app.states().find<ResearchState>();
        if (!state) return unexpected(lib::internal_error());
        return company_research(company, app, sessions, state);
      },
      lib::arg<interviews::CompanyProfile>("company"), lib::app_handle, lib::state<app_session::AppSessionState>);
  commands.add(
      "company_research_cancel",
      [](ResearchState& state) -> Result<void, lib::AppError> {
        cancel_company_research(state);
        return {};
      },
      lib::state<ResearchState>);
  commands.add("research_open_source", research_open_source, lib::arg<std::string>("url"),
               lib::state<platform::Launcher>);
}

}  // namespace parlune::research
