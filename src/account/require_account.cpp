/*
 * Turns a missing AccountState into an error, so a successful result holds a non-null pointer.
 */
#include "account/require_account.h"

#include "account/account_error.h"

namespace parlune::account {

Result<std::shared_ptr<AccountState>, lib::AppError> require_account(lib::AppHandle& app) {
  auto state = app.states().find<AccountState>();
  if (!state) return unexpected(account_unavailable_error());
  return state;
}

}  // namespace parlune::account
