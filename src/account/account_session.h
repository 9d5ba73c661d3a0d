// The sign-in session on a held account lock: read once from the credential
// store, replaced by an accepted token answer, its access token handed out
// (refreshed when it expires within 60 seconds), and cleared.
#pragma once

#include <string>

#include "account/account_state.h"
#include "account/auth_session_record.h"
#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::account {

// Reads the stored record once per process; a record of another origin (or
// with no origin configured) leaves the account signed out. Storage on failure.
Result<void, lib::AppError> load_stored_session(AccountData& data);

// Checks the token answer and stores it; Response for an answer that fails a
// check (the previous session stays), Email, NotConfigured or Storage. Ends a
// waiting Google attempt first, whatever the outcome.
Result<void, lib::AppError> accept_auth_session(AccountData& data, const AuthSession& answer);

// The bearer access token: the cached one while it expires more than 60 s
// from now, else a refreshed one. SignedOut without a session; a refused
// refresh (Rejected) clears the session.
Result<std::string, lib::AppError> refresh_access_token(AccountData& data, const rt::CancellationToken& token = {});

// Forgets the session, the pending code and a Google attempt, and deletes the entry.
Result<void, lib::AppError> clear_stored_session(AccountData& data);

}  // namespace parlune::account
