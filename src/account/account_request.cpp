/*
 * Builds a service request from the account data, sends it and turns what comes back into a body
 * or an account error. Preparation reads the origin, client and device id, so it needs the held
 * lock; sending works from the prepared copy alone. The request's shape travels along with it,
 * because its failure function is needed again when a reply with an error status arrives.
 */
#include "account/account_request.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "json/writer.h"

namespace parlune::account {
namespace {

constexpr std::size_t kBodyLimit = 128000;
constexpr std::size_t kTutorialsBodyLimit = 512000;

}  // namespace

// A body that is not JSON, not an object, or has no text under "error" gives nothing, so a proxy's
// HTML page is judged by its status alone.
std::optional<std::string> service_error_code(std::string_view body) {
  auto value = json::parse_strict(body);
  if (!value || !value->is_object()) return std::nullopt;
  const auto code = value->find("error");
  if (code == value->end() || !code->is_string()) return std::nullopt;
  return code->get<std::string>();
}

std::size_t account_body_limit(std::string_view path) {
  return path == "/v1/tutorials" ? kTutorialsBodyLimit : kBodyLimit;
}

// The body is asked before the status: a 429 carrying SUPPORT_LIMIT is SupportLimit, not
// RateLimited. A 401 with an unlisted code falls through to Rejected, and a plain 500 ends as
// Network.
AccountErrorKind account_failure_kind(int status, std::string_view body) {
  if (auto code = service_error_code(body)) {
    if (auto kind = kind_of_server_code(*code)) return *kind;
  }
  if (status == 429) return AccountErrorKind::RateLimited;
  if (status == 401) return AccountErrorKind::Rejected;
  return AccountErrorKind::Network;
}

RequestShape account_shape(std::string_view path) {
  return RequestShape{.service_headers = true,
                      .total = std::nullopt,
                      .body_limit = account_body_limit(path),
                      .failure_kind = account_failure_kind,
                      .once = path == "/v1/auth/verify" || path == "/v1/auth/google-exchange"};
}

Result<PreparedRequest, lib::AppError> prepare_service_request(AccountData& data, const RequestShape& shape,
                                                               std::string_view path,
                                                               const std::optional<nlohmann::json>& body,
                                                               const std::optional<std::string>& bearer) {
  // Checked first, so without a configured service neither the device id nor the network is
  // touched.
  if (!data.origin) return unexpected(account_error(AccountErrorKind::NotConfigured));
  net::Request request;
  request.url = *data.origin + std::string(path);
  if (body) {
    request.method = net::Method::Post;
    request.body = json::write(*body);  // object keys come out ascending
    request.headers.add("Content-Type", "application/json");
  }
  if (shape.service_headers) request.headers.add(std::string(kPolicyHeader), std::string(kRequestPolicy));
  if (bearer) request.headers.add("Authorization", "Bearer " + *bearer);
  if (shape.service_headers) {
    // Getting the id can fail; that error ends the preparation, so a request that needs the header
    // is not sent without it.
    auto device = data.device_id->get();
    if (!device) return unexpected(std::move(device.error()));
    request.headers.add("X-Device-Id", std::move(*device));
  }
  request.max_body_bytes = shape.body_limit;
  request.timeouts.total = shape.total;
  request.once = shape.once;
  // The client is shared, not borrowed, so the prepared request stays usable after the account
  // lock is released.
  return PreparedRequest{std::move(request), data.client, shape};
}

Result<std::string, lib::AppError> send_prepared_request(const PreparedRequest& prepared,
                                                         const rt::CancellationToken& token) {
  auto response = prepared.client->send(prepared.request, token);
  if (!response) {
    // Two transport failures keep their own meaning: an oversized body counts as a bad Response,
    // and a cancelled call is reported as cancelled, without a warning in the log. The rest are
    // logged and become Network.
    const auto kind = response.error().kind;
    if (kind == net::HttpErrorKind::TooLarge) return unexpected(account_error(AccountErrorKind::Response));
    if (kind == net::HttpErrorKind::Cancelled)
      return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
    spdlog::warn("Account service unreachable detail={}", response.error().message);
    return unexpected(account_error(AccountErrorKind::Network));
  }
  // Success is 200 to 299. A 302 that gets this far is a failure, and without a listed code in its
  // body it becomes Network.
  if (response->status >= 200 && response->status <= 299) return std::move(response->body);
  return unexpected(account_error(prepared.shape.failure_kind(response->status, response->body)));
}

Result<std::string, lib::AppError> send_account_request(AccountData& data, std::string_view path,
                                                        const std::optional<nlohmann::json>& body,
                                                        const std::optional<std::string>& bearer,
                                                        const rt::CancellationToken& token) {
  auto prepared = prepare_service_request(data, account_shape(path), path, body, bearer);
  if (!prepared) return unexpected(std::move(prepared.error()));
  return send_prepared_request(*prepared, token);
}

}  // namespace parlune::account
