/*
 * Prepares a managed request under the account lock and returns all that is needed to send it, so
 * a long answer does not keep other account calls waiting.
 */
#include "account/managed/authorized_request.h"

#include "account/account_request.h"
#include "account/account_session.h"
#include "account/managed/managed_errors.h"

namespace parlune::account {

Result<AuthorizedRequest, ai::ProviderError> managed_authorized_request(const ManagedContext& context,
                                                                        std::string_view path,
                                                                        const rt::CancellationToken& token) {
  if (token.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
  auto held = lock_account(*context.account, token);
  if (!held) return unexpected(managed_provider_error(held.error()));
  auto& data = **held;
  auto bearer = refresh_access_token(data, token);
  if (!bearer) return unexpected(managed_provider_error(bearer.error()));
  // The context names the account the request was meant for; if someone else has signed in since,
  // their token must not be used for it.
  if (!data.session || data.session->stored.user_id != context.user_id) {
    return unexpected(ai::ProviderError::unauthorized());
  }
  if (!data.origin) return unexpected(managed_provider_error(account_error(AccountErrorKind::NotConfigured)));
  // Client and limits are copied out because the caller sends after the lock has ended; the shared
  // pointer keeps the client alive until then.
  AuthorizedRequest authorized{.request = {}, .client = data.client, .limits = data.limits};
  authorized.request.method = net::Method::Post;
  authorized.request.url = *data.origin + std::string(path);
  authorized.request.headers.add("Authorization", "Bearer " + *bearer);
  authorized.request.headers.add(std::string(kPolicyHeader), std::string(kRequestPolicy));
  return authorized;
}

}  // namespace parlune::account
