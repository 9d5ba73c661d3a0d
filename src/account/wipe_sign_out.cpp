/*
 * Clears the stored session under the account lock and reports by its return value whether that
 * worked, logging the reason when it did not.
 */
#include "account/wipe_sign_out.h"

#include <spdlog/spdlog.h>

#include "account/account_session.h"
#include "account/account_state.h"

namespace parlune::account {

bool sign_out_for_wipe(lib::AppHandle& app) {
  auto state = app.states().find<AccountState>();
  if (!state) return true;
  auto lock = lock_account(*state);
  // Without the lock nothing has been cleared, so the answer is false.
  if (!lock) {
    spdlog::warn("account not signed out for the wipe: {}", lib::app_error_text(lock.error()));
    return false;
  }
  auto cleared = clear_stored_session(**lock);
  if (!cleared) spdlog::warn("stored sign-in not removed: {}", lib::app_error_text(cleared.error()));
  return cleared.has_value();
}

}  // namespace parlune::account
