#include "account/account_request.h"

#include <utility>

namespace parlune::account {
namespace {

constexpr std::size_t kBodyLimit = 128000;
constexpr std::size_t kTutorialsBodyLimit = 512000;

std::optional<std::string> server_code(std::string_view body) {
  auto value = json::parse_strict(body);
  if (!value || !value->is_object()) return std::nullopt;
  const auto code = value->find("error");
  if (code == value->end() || !code->is_string()) return std::nullopt;
  return code->get<std::string>();
}

}  // namespace

std::size_t account_body_limit(std::string_view path) {
  return path == "/v1/tutorials" ? kTutorialsBodyLimit : kBodyLimit;
}

AccountErrorKind account_failure_kind(int status, std::string_view body) {
  if (auto code = server_code(body)) {
    if (auto kind = kind_of_server_code(*code)) return *kind;
  }
  if (status == 429) return AccountErrorKind::RateLimited;
  if (status == 401) return AccountErrorKind::Rejected;
  return AccountErrorKind::Network;
}

Result<std::string, lib::AppError> send_account_request(AccountData& data, std::string_view path,
                                                        const std::optional<nlohmann::json>& body,
                                                        const std::optional<std::string>& bearer,
                                                        const rt::CancellationToken& token) {
  if (!data.origin) return unexpected(account_error(AccountErrorKind::NotConfigured));
  net::Request request;
  request.url = *data.origin + std::string(path);
  if (body) {
    request.method = net::Method::Post;
    request.body = body->dump();  // object keys come out ascending
    request.headers.add("Content-Type", "application/json");
  }
  request.headers.add(std::string(kPolicyHeader), std::string(kRequestPolicy));
  if (bearer) request.headers.add("Authorization", "Bearer " + *bearer);
  auto device = data.device_id->get();
  if (!device) return unexpected(std::move(device.error()));
  request.headers.add("X-Device-Id", std::move(*device));
  request.max_body_bytes = account_body_limit(path);

  auto response = data.client->send(request, token);
  if (!response) {
    const auto kind = response.error().kind;
    if (kind == net::HttpErrorKind::TooLarge) return unexpected(account_error(AccountErrorKind::Response));
    if (kind == net::HttpErrorKind::Cancelled) return unexpected(lib::app_error_plain("Cancelled", "error.cancelled"));
    return unexpected(account_error(AccountErrorKind::Network));
  }
  if (response->status >= 200 && response->status <= 299) return std::move(response->body);
  return unexpected(account_error(account_failure_kind(response->status, response->body)));
}

}  // namespace parlune::account
