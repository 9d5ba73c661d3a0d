// Whether the managed service can serve AI to this user now: its AI switched
// on, a confirmed sign-in, and the accepted consent, checked in that order
// under one hold of the account lock. The context it gives makes the engines.
#pragma once

#include <memory>
#include <string>

#include "account/account_state.h"
#include "ai/errors/provider_error.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "rt/cancellation_token.h"

namespace parlune::account {

// The account the check found signed in. The engines take fresh tokens through
// the state and refuse to send once another account has signed in.
struct ManagedContext {
  std::string user_id;
  std::shared_ptr<AccountState> account;
};

// The token reaches the lock and every request; once fired the check ends
// with Cancelled ("error.cancelled") and releases the lock.
Result<std::shared_ptr<const ManagedContext>, lib::AppError> check_managed_ready(
    std::shared_ptr<AccountState> state, const rt::CancellationToken& token = {});

// The same, looking at the token first: a fired token sends nothing.
Result<std::shared_ptr<const ManagedContext>, lib::AppError> check_managed_ready_cancellable(
    std::shared_ptr<AccountState> state, const rt::CancellationToken& token);

// Whether the service's model takes screen images / does web research; the
// lock is held for the one /v1/config request.
Result<void, ai::ProviderError> ensure_managed_vision(const ManagedContext& context,
                                                      const rt::CancellationToken& token);
Result<void, ai::ProviderError> ensure_managed_research(const ManagedContext& context,
                                                        const rt::CancellationToken& token);

}  // namespace parlune::account
