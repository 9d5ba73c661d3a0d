// The account commands of the pages: status, e-mail and Google sign-in, sign-out.
#pragma once

#include <memory>

#include "account/account_state.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::account {

// The registered account state, or Validation "Akun belum tersedia.".
Result<std::shared_ptr<AccountState>, lib::AppError> require_account(lib::AppHandle& app);

void register_account_commands(lib::CommandRegistry& commands);

}  // namespace parlune::account
