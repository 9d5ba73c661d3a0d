// The managed step of a live session's start: the readiness check, then the
// managed speech-to-text and answer engines made from its context.
#pragma once

#include <memory>

#include "account/account_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "rt/cancellation_token.h"
#include "session/runtime/engines.h"

namespace parlune::account {

Result<session::ManagedSessionContext, lib::AppError> prepare_managed_session(std::shared_ptr<AccountState> account,
                                                                              const rt::CancellationToken& token = {});

}  // namespace parlune::account
