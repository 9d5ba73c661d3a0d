// The account status built from the locked data, and confirmed with the service.
#pragma once

#include "account/account_state.h"
#include "account/account_status_record.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "rt/cancellation_token.h"

namespace parlune::account {

// From the locked data alone; sends nothing.
AccountStatus account_status_of(const AccountData& data);

// Confirms a stored sign-in with the service (GET /v1/me, refreshing the token
// first when due) and then builds the status; a rejected sign-in is cleared.
Result<AccountStatus, lib::AppError> fetch_account_status(AccountData& data, const rt::CancellationToken& token = {});

}  // namespace parlune::account
