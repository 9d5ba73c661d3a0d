/*
 * Asks the account service whether managed AI may be used, in two ways. check_managed_ready walks
 * the full chain of config, status, token and consent, and stops at the first refusal; its context
 * pairs the user id with the account state. The ensure_managed_* checks start from such a context
 * and ask /v1/config afresh for one flag, so a feature switched off since then is noticed.
 */
#include "account/managed/readiness.h"

#include "account/account_request.h"
#include "account/account_session.h"
#include "account/community/privacy.h"
#include "account/fetch_status.h"
#include "account/managed/capabilities_record.h"
#include "account/managed/managed_errors.h"
#include "account/managed/managed_texts.h"

namespace parlune::account {
namespace {

// The lock lasts until the return, so it covers the request but not the caller's reading of the
// flags.
Result<Capabilities, lib::AppError> capabilities(const ManagedContext& context, const rt::CancellationToken& token) {
  auto held = lock_account(*context.account, token);
  if (!held) return unexpected(std::move(held.error()));
  return account_request<Capabilities>(**held, "/v1/config", std::nullopt, std::nullopt, token);
}

// The flag comes as a pointer to member, which lets vision and research share these steps and
// differ in flag and refusal text alone.
Result<void, ai::ProviderError> ensure_feature(const ManagedContext& context, const rt::CancellationToken& token,
                                               bool Capabilities::*feature, std::string_view refusal) {
  if (token.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
  auto offered = capabilities(context, token);
  // The token may fire while the request runs; a success that arrives afterwards is dropped.
  if (token.is_cancelled()) return unexpected(ai::ProviderError::cancelled());
  if (!offered) return unexpected(managed_provider_error(offered.error()));
  if (!((*offered).*feature)) return unexpected(ai::ProviderError::bad_response(std::string(refusal)));
  return {};
}

}  // namespace

Result<std::shared_ptr<const ManagedContext>, lib::AppError> check_managed_ready(std::shared_ptr<AccountState> state,
                                                                                 const rt::CancellationToken& token) {
  auto held = lock_account(*state, token);
  if (!held) return unexpected(std::move(held.error()));
  auto& data = **held;
  auto offered = account_request<Capabilities>(data, "/v1/config", std::nullopt, std::nullopt, token);
  if (!offered) return unexpected(std::move(offered.error()));
  // Both switches must be on: authEnabled true with aiEnabled false ends here, before the status
  // and token steps.
  if (!offered->authEnabled || !offered->aiEnabled) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::ManagedUnavailable, "error.internal", managed_texts::kManagedUnavailable));
  }
  auto status = fetch_account_status(data, token);
  if (!status) return unexpected(std::move(status.error()));
  if (!status->signedIn) return unexpected(account_error(AccountErrorKind::SignedOut));
  // The consent request below is sent with this bearer, whereas /v1/config goes without one.
  auto bearer = refresh_access_token(data, token);
  if (!bearer) return unexpected(std::move(bearer.error()));
  auto privacy = account_request<PrivacyState>(data, "/v1/community/privacy", std::nullopt, *bearer, token);
  if (!privacy) return unexpected(std::move(privacy.error()));
  if (!privacy->accepted) return unexpected(account_error(AccountErrorKind::PolicyRequired));
  // The braces initialise left to right, so user_id is copied out of data before state is moved
  // into the context.
  return std::make_shared<const ManagedContext>(ManagedContext{data.session->stored.user_id, std::move(state)});
}

Result<std::shared_ptr<const ManagedContext>, lib::AppError> check_managed_ready_cancellable(
    std::shared_ptr<AccountState> state, const rt::CancellationToken& token) {
  if (token.is_cancelled()) return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
  return check_managed_ready(std::move(state), token);
}

Result<void, ai::ProviderError> ensure_managed_vision(const ManagedContext& context,
                                                      const rt::CancellationToken& token) {
  return ensure_feature(context, token, &Capabilities::visionEnabled, managed_texts::kVisionUnsupported);
}

Result<void, ai::ProviderError> ensure_managed_research(const ManagedContext& context,
                                                        const rt::CancellationToken& token) {
  return ensure_feature(context, token, &Capabilities::researchEnabled, managed_texts::kResearchUnsupported);
}

}  // namespace parlune::account
