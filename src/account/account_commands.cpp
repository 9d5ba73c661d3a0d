/*
 * Exposes the account to the pages as named commands. A handler first obtains the registered
 * account state and hands back that error unchanged when there is none, then fetches what else its
 * step needs from the app and passes control to the function that does the work. The status
 * command takes the account lock itself; the other handlers pass the state on without locking it
 * here. One registration call ties the command names to these handlers and adds the support
 * commands.
 */
#include "account/account_commands.h"

#include "account/account_error.h"
#include "account/account_texts.h"
#include "account/email_sign_in.h"
#include "account/fetch_status.h"
#include "account/google/google_sign_in.h"
#include "account/require_account.h"
#include "account/support/support_commands.h"
#include "ipc/sign_out.h"

namespace parlune::account {
namespace {

using lib::AppError;
using lib::AppHandle;
using platform::CallingWindow;

Result<AccountStatus, AppError> status_command(AppHandle& app) {
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  // The guard lives until the function returns, so the lock covers the whole fetch, which works
  // directly on the data behind it.
  auto held = lock_account(**state);
  if (!held) return unexpected(std::move(held.error()));
  return fetch_account_status(**held);
}

Result<AccountStatus, AppError> email_command(std::string email, bool create_account, AppHandle& app) {
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  return account_email(**state, email, create_account);
}

Result<AccountStatus, AppError> verify_command(const CallingWindow& window, AppHandle& app) {
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  // Looked up before account_verify runs, so without a registered prompt the command ends here and
  // the pending code is left as it was.
  auto prompt = app.states().find<platform::NativePrompt>();
  if (!prompt)
    return unexpected(
        lib::detailed_error(lib::ErrorKind::CredentialDialog, "error.keyring", texts::kNoCredentialDialog));
  return account_verify(**state, *prompt, app, window.label);
}

Result<AccountStatus, AppError> google_command(const CallingWindow& window, AppHandle& app) {
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  auto launcher = app.states().find<platform::Launcher>();
  // A missing launcher is reported as the Browser kind, before a Google attempt is started.
  if (!launcher) return unexpected(account_error(AccountErrorKind::Browser));
  return account_google(**state, *launcher, app, window.label);
}

Result<void, AppError> google_cancel_command(AppHandle& app) {
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  return account_google_cancel(**state);
}

Result<bool, AppError> logout_command(const CallingWindow& window, AppHandle& app, db::DbRepo& repo) {
  auto state = require_account(app);
  if (!state) return unexpected(std::move(state.error()));
  return ipc::account_logout(**state, app, repo, window.label);
}

}  // namespace

void register_account_commands(lib::CommandRegistry& commands) {
  // What follows the handler supplies its parameters in the same order: for account_email the
  // page's "email", then "createAccount", then the app handle. Changing a handler's signature
  // means changing its line here too.
  commands.add("account_status", status_command, lib::app_handle);
  commands.add("account_email", email_command, lib::arg<std::string>("email"), lib::arg<bool>("createAccount"),
               lib::app_handle);
  commands.add("account_verify", verify_command, lib::calling_window, lib::app_handle);
  commands.add("account_google", google_command, lib::calling_window, lib::app_handle);
  commands.add("account_google_cancel", google_cancel_command, lib::app_handle);
  commands.add("account_logout", logout_command, lib::calling_window, lib::app_handle, lib::state<db::DbRepo>);
  register_support_commands(commands);
}

}  // namespace parlune::account
