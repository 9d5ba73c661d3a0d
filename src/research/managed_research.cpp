/*
 * Sends one company research request through the managed service and turns the answer into a
 * report. Readiness, permission and authorisation come first, each able to end the run before the
 * research request is sent. The answer is then collected piece by piece under a size cap, and its
 * outcome is judged in a fixed order before parsing. Provider errors pass through one mapping, so
 * callers see only AppError.
 */
#include "research/managed_research.h"

#include <nlohmann/json.hpp>

#include "account/managed/authorized_request.h"
#include "account/managed/managed_errors.h"
#include "account/managed/readiness.h"
#include "base/uuid.h"
#include "json/strict.h"
#include "json/writer.h"
#include "lib/error_conversions.h"
#include "research/own_key_research.h"
#include "research/research_texts.h"

namespace parlune::research {
namespace {

constexpr std::size_t kMaxErrorBodyBytes = 16'384;

lib::AppError provider_failure(ai::ProviderError error) { return lib::map_provider_error(std::move(error)); }

}  // namespace

// The id is drawn anew on each call, so building the body twice for the same company gives two
// different requests.
std::string managed_research_body(const interviews::CompanyProfile& company) {
  const nlohmann::json body = {{"requestId", base::new_uuid_v4()},
                               {"companyName", company.name},
                               {"location", company.location},
                               {"website", company.website}};
  return json::write(body);
}

Result<CompanyResearchReport, lib::AppError> read_managed_research(std::string_view body,
                                                                   const std::string& company_id) {
  auto answer = json::parse_strict(body);
  if (!answer) return unexpected(provider_failure(ai::ProviderError::bad_response(texts::kReportInvalid)));
  // A non-object answer and a missing key both end up at end(), so the one test below covers them.
  // A model that is not a string also falls back to "managed", and the report parser still judges
  // the answer itself.
  const auto model = answer->is_object() ? answer->find("model") : answer->end();
  const std::string name = model != answer->end() && model->is_string() ? model->get<std::string>() : "managed";
  return parse_research_response(*answer, company_id, name);
}

Result<CompanyResearchReport, lib::AppError> run_managed_research(const interviews::CompanyProfile& company,
                                                                  std::shared_ptr<account::AccountState> account,
                                                                  std::chrono::milliseconds request_limit,
                                                                  const rt::CancellationToken& token) {
  // Tested before the pointer is moved into the readiness check.
  if (!account) return unexpected(lib::account_error(lib::ErrorKind::Configuration));
  auto context = account::check_managed_ready(std::move(account), token);
  // This error is already an AppError and passes as it is, while the next two steps yield provider
  // errors that need mapping.
  if (!context) return unexpected(std::move(context.error()));
  if (auto allowed = account::ensure_managed_research(**context, token); !allowed) {
    return unexpected(provider_failure(std::move(allowed.error())));
  }
  auto authorized = account::managed_authorized_request(**context, "/v1/ai/research", token);
  if (!authorized) return unexpected(provider_failure(std::move(authorized.error())));
  auto& request = authorized->request;
  request.headers.add("Content-Type", "application/json");
  request.body = managed_research_body(company);
  request.timeouts.total = request_limit;

  std::optional<int> status;
  std::string body;
  bool too_long = false;
  const net::StreamHandler handler{.on_head =
                                       [&](const net::ResponseHead& head) {
                                         status = head.status;
                                         return true;
                                       },
                                   .on_body =
                                       [&](std::string_view piece) {
                                         // Relies on the head arriving before any body piece,
                                         // since the status is read without a test.
                                         const bool success = *status >= 200 && *status <= 299;
                                         const std::size_t cap = success ? kMaxResearchAnswerBytes : kMaxErrorBodyBytes;
                                         // A piece that would pass the cap is dropped whole: with
                                         // 16,000 bytes of an error body held, 1,000 more exceed
                                         // 16,384, so the 16,000 stay and reading stops.
                                         if (body.size() + piece.size() > cap) {
                                           // Only an oversized success counts as too long; a cut
                                           // error body is still used to map the status.
                                           too_long = success;
                                           return false;
                                         }
                                         body.append(piece);
                                         return true;
                                       }};
  auto head = authorized->client->stream(request, handler, token);
  // The order of these tests matters. A cancel or a stop by the handler can also leave the stream
  // without a usable result, so a failed stream is looked at last and the more exact reason wins.
  if (token.is_cancelled()) return unexpected(provider_failure(ai::ProviderError::cancelled()));
  if (too_long) return unexpected(provider_failure(ai::ProviderError::bad_response(texts::kReportTooLong)));
  if (status && (*status < 200 || *status > 299)) {
    return unexpected(provider_failure(account::map_managed_error(*status, body)));
  }
  if (!head) {
    // A status already received means that the answer broke off midway; without one, no answer had
    // begun.
    return unexpected(
        provider_failure(ai::ProviderError::network(status ? texts::kReportCutOff : texts::kResearchCutOff)));
  }
  return read_managed_research(body, company.id);
}

}  // namespace parlune::research
