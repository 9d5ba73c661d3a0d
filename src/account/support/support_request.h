// How the support desk is asked: the bearer alone (no policy or device
// header), 12 seconds, replies up to 1,000,000 bytes, and its own four codes.
// The account lock is released before the request goes out, so several may
// be in flight at once.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "account/account_request.h"
#include "account/account_state.h"

namespace parlune::account {

// A support code in {"error": …} on any status; else 401 Rejected, every other Network.
AccountErrorKind support_failure_kind(int status, std::string_view body);

// Locks, takes the bearer, builds, releases and sends: the raw success body.
Result<std::string, lib::AppError> send_support_request(AccountState& state, std::string_view path,
                                                        const std::optional<nlohmann::json>& body);

template <class T>
Result<T, lib::AppError> support_request(AccountState& state, std::string_view path,
                                         const std::optional<nlohmann::json>& body = std::nullopt) {
  return decode_service_body<T>(send_support_request(state, path, body));
}

}  // namespace parlune::account
