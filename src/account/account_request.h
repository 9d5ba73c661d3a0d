// The one way account, community, tutorial and readiness requests reach the
// managed service: origin + path, GET or POST of compact JSON (keys ascending),
// the policy, bearer and device headers, a bounded body, and the service's
// error codes turned into account errors. Never retried, never redirected.
//
//   auto session = account_request<AuthSession>(*lock, "/v1/auth/refresh", body);
//   auto ignored = account_request<nlohmann::json>(*lock, "/v1/auth/email", body);
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "account/account_error.h"
#include "account/account_state.h"
#include "base/result.h"
#include "json/strict.h"
#include "lib/app_error.h"
#include "net/http_client.h"
#include "records/codec.h"

namespace parlune::account {

inline constexpr std::string_view kPolicyHeader = "X-Parlune-Policy";
inline constexpr std::string_view kRequestPolicy = "2026-11-03";

// 512000 bytes for exactly "/v1/tutorials", else 128000.
std::size_t account_body_limit(std::string_view path);

// What sets one family of service requests apart; the sending, reading and
// limits are shared.
struct RequestShape {
  bool service_headers = true;                       // the policy and device headers
  std::optional<std::chrono::milliseconds> total{};  // none: the client's limit
  std::size_t body_limit = 0;                        // an announced length above it is refused unread
  AccountErrorKind (*failure_kind)(int status, std::string_view body) = nullptr;
  // The request spends a one-time code: the service must see it once at most.
  bool once = false;
};

// The shape of account, community and tutorial requests to that path.
RequestShape account_shape(std::string_view path);

// The request built from the data held under the lock; sending it needs only
// the client, so callers may release the lock in between.
struct PreparedRequest {
  net::Request request;
  std::shared_ptr<const net::HttpClient> client;
  RequestShape shape;
};
Result<PreparedRequest, lib::AppError> prepare_service_request(AccountData& data, const RequestShape& shape,
                                                               std::string_view path,
                                                               const std::optional<nlohmann::json>& body,
                                                               const std::optional<std::string>& bearer);

// Sends it: the success body, or its account error.
Result<std::string, lib::AppError> send_prepared_request(const PreparedRequest& prepared,
                                                         const rt::CancellationToken& token = {});

// Both steps with the account shape, the lock held throughout.
Result<std::string, lib::AppError> send_account_request(AccountData& data, std::string_view path,
                                                        const std::optional<nlohmann::json>& body,
                                                        const std::optional<std::string>& bearer,
                                                        const rt::CancellationToken& token = {});

// The success body decoded as T (nlohmann::json: any JSON value); Response when it is not.
template <class T>
Result<T, lib::AppError> decode_service_body(Result<std::string, lib::AppError> raw) {
  if (!raw) return unexpected(std::move(raw.error()));
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    auto value = json::parse_strict(*raw);
    if (!value) return unexpected(account_error(AccountErrorKind::Response));
    return std::move(*value);
  } else {
    auto value = records::from_json_text<T>(*raw);
    if (!value) return unexpected(account_error(AccountErrorKind::Response));
    return std::move(*value);
  }
}

// The success body decoded as T (nlohmann::json: any JSON value); Response when it is not.
template <class T>
Result<T, lib::AppError> account_request(AccountData& data, std::string_view path,
                                         const std::optional<nlohmann::json>& body = std::nullopt,
                                         const std::optional<std::string>& bearer = std::nullopt,
                                         const rt::CancellationToken& token = {}) {
  return decode_service_body<T>(send_account_request(data, path, body, bearer, token));
}

// The text of {"error": "…"} in an error reply, when it is one.
std::optional<std::string> service_error_code(std::string_view body);

// The error kind of a non-success reply: a listed server code in {"error": "…"}
// whatever the status; else 429 RateLimited, 401 Rejected, any other Network.
AccountErrorKind account_failure_kind(int status, std::string_view body);

}  // namespace parlune::account
