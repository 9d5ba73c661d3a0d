#include "account/wipe_sign_out.h"

#include <exception>

#include <spdlog/spdlog.h>

#include "account/account_state.h"
#include "account/session_store.h"
#include "rt/task_pool.h"

namespace parlune::account {

bool sign_out_for_wipe(lib::AppHandle& app) {
  auto state = app.states().find<AccountState>();
  if (!state) return true;
  auto lock = lock_account(*state);
  if (!lock) {
    spdlog::warn("account not signed out for the wipe: {}", lib::app_error_text(lock.error()));
    return false;
  }
  auto& data = **lock;
  data.session.reset();
  data.session_loaded = true;
  data.pending_verification.reset();
  data.attempt.end();
  if (!data.session_store) return false;
  try {
    auto removed = rt::run_blocking([store = data.session_store] { return store->remove(); });
    if (!removed) spdlog::warn("stored sign-in not removed: {}", lib::app_error_text(removed.error()));
    return removed.has_value();
  } catch (const std::exception& failure) {
    spdlog::error("stored sign-in removal failed: {}", failure.what());
    return false;
  }
}

}  // namespace parlune::account
