// The account state as commands and other subsystems reach it through the app.
#pragma once

#include <memory>

#include "account/account_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"

namespace parlune::account {

// The registered account state, or Validation "Akun belum tersedia.".
Result<std::shared_ptr<AccountState>, lib::AppError> require_account(lib::AppHandle& app);

}  // namespace parlune::account
