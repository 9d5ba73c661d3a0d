// Signing out: the work running on the account stops first, the service is
// told (best effort), the stored sign-in is cleared, the practice window closes
// and every window hears of it.
#pragma once

#include <string>

#include "account/account_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"

namespace parlune::ipc {

// Stops what runs on the managed service's account before a sign-out: the AI
// history update, the company research and the live session (whose failed
// end-time write stops the sign-out). Each subsystem's stop is looked up and
// skipped while that subsystem is not part of the program.
Result<void, lib::AppError> stop_managed_work_for_sign_out(lib::AppHandle& app);

// Cancels the job analysis first (in every access mode), then reads the
// configuration and stops the managed work. True when the service confirmed
// the sign-out; the local one happens either way.
Result<bool, lib::AppError> account_logout(account::AccountState& state, lib::AppHandle& app, const db::DbRepo& repo,
                                           const std::string& window_label);

}  // namespace parlune::ipc
