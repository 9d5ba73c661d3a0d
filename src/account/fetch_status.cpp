/*
 * Turns the locked account data into the status shown to the user; the confirming variant sends
 * something only when there are both an origin and a session, and otherwise answers from the data
 * alone.
 */
#include "account/fetch_status.h"

#include <algorithm>

#include "account/account_request.h"
#include "account/account_session.h"

namespace parlune::account {

AccountStatus account_status_of(const AccountData& data) {
  AccountStatus status{.configured = data.origin.has_value(), .signedIn = data.session.has_value()};
  if (data.session) status.email = data.session->stored.email;
  const auto& pending = data.pending_verification;
  if (pending && data.now() < pending->expires_at) {
    status.verificationEmail = pending->email;
    // With resend_at 1060 and a time of 1045 this is 15. Later times give a negative difference,
    // which becomes 0 instead of wrapping in the unsigned cast.
    status.retryAfterSeconds =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(pending->resend_at - data.now(), 0, 60));
  }
  return status;
}

Result<AccountStatus, lib::AppError> fetch_account_status(AccountData& data, const rt::CancellationToken& cancel) {
  if (!data.origin) return account_status_of(data);
  if (auto loaded = load_stored_session(data); !loaded) return unexpected(std::move(loaded.error()));
  if (!data.session) return account_status_of(data);
  auto token = refresh_access_token(data, cancel);
  if (!token) return unexpected(std::move(token.error()));
  auto me = account_request<nlohmann::json>(data, "/v1/me", std::nullopt, *token, cancel);
  if (me) return account_status_of(data);
  // Any other failure of this request keeps the session. The error is returned even after
  // clearing, unless the clearing itself fails.
  if (is_account_error(me.error(), AccountErrorKind::Rejected)) {
    if (auto cleared = clear_stored_session(data); !cleared) return unexpected(std::move(cleared.error()));
  }
  return unexpected(std::move(me.error()));
}

}  // namespace parlune::account
