/*
 * Derives the owner key under which analyses are stored. Own-key mode returns before the account
 * is touched; otherwise the account is locked and its stored session loaded before the session is
 * read.
 */
#include "job_analysis/owner.h"

#include "account/account_session.h"
#include "assistant/config_store.h"

namespace parlune::job_analysis {

Result<std::string, lib::AppError> analysis_owner(const db::DbRepo& db, lib::AppHandle& app,
                                                  const std::shared_ptr<account::AccountState>& account) {
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  if (config->accessMode == assistant::AccessMode::ownKey) return std::string(kLocalOwner);
  if (!account) return unexpected(lib::account_error(lib::ErrorKind::Configuration));
  auto data = account::lock_account(*account);
  if (!data) return unexpected(std::move(data.error()));
  if (!(*data)->origin) return unexpected(lib::account_error(lib::ErrorKind::Configuration));
  if (auto loaded = account::load_stored_session(**data); !loaded) return unexpected(std::move(loaded.error()));
  // The lock is still held here, so origin and user id come from the same session. An empty user
  // id counts as signed out, or the key would name no user.
  const auto& session = (*data)->session;
  if (!session || session->stored.user_id.empty()) return unexpected(lib::account_error(lib::ErrorKind::SignedOut));
  return "account:" + session->stored.origin + "|" + session->stored.user_id;
}

}  // namespace parlune::job_analysis
