/*
 * Sends one support request and names its failures. The bearer and the request are made under the
 * account lock, which is released before sending; support_failure_kind travels in the shape to
 * sort failed answers.
 */
#include "account/support/support_request.h"

#include "account/account_session.h"

namespace parlune::account {
namespace {

constexpr std::size_t kSupportBodyLimit = 1000000;

}  // namespace

AccountErrorKind support_failure_kind(int status, std::string_view body) {
  // The code is tried before the status: SUPPORT_CLOSED gives SupportClosed even with a 401, while
  // an unlisted code falls through, so a 401 becomes Rejected and a 500 Network.
  if (const auto code = service_error_code(body)) {
    if (*code == "NOT_FOUND") return AccountErrorKind::SupportMissing;
    if (*code == "SUPPORT_LIMIT") return AccountErrorKind::SupportLimit;
    if (*code == "SUPPORT_CLOSED") return AccountErrorKind::SupportClosed;
    if (*code == "ADMIN_CONFLICT") return AccountErrorKind::SupportChanged;
  }
  return status == 401 ? AccountErrorKind::Rejected : AccountErrorKind::Network;
}

Result<std::string, lib::AppError> send_support_request(AccountState& state, std::string_view path,
                                                        const std::optional<nlohmann::json>& body) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  // The refresh works on the locked account, so it must come before the release, and before the
  // request that carries the bearer.
  auto bearer = refresh_access_token(**held);
  if (!bearer) return unexpected(std::move(bearer.error()));
  const RequestShape shape{.service_headers = false,
                           .total = (*held)->limits.support,
                           .body_limit = kSupportBodyLimit,
                           .failure_kind = support_failure_kind};
  auto prepared = prepare_service_request(**held, shape, path, body, *bearer);
  held->release();
  if (!prepared) return unexpected(std::move(prepared.error()));
  return send_prepared_request(*prepared);
}

}  // namespace parlune::account
