/*
 * Passes the sign-in text to and from the platform credential store, checking UTF-8 on the way out
 * and size on the way in.
 */
#include "account/session_store.h"

#include "account/account_error.h"
#include "base/utf8.h"

namespace parlune::account {
Result<std::optional<std::string>, lib::AppError> CredentialSessionStore::load() {
  auto stored = store_->read(kSessionService, kSessionUser);
  if (!stored) return storage_failure();
  // No record is a success and skips the text check.
  if (*stored && !base::is_valid_utf8(**stored)) return storage_failure();
  return std::move(*stored);
}

Result<void, lib::AppError> CredentialSessionStore::save(std::string_view text) {
  // Checked before the write, so an oversized record leaves the stored one as it was.
  if (text.size() > kMaxStoredSessionBytes) return storage_failure();
  if (!store_->write(kSessionService, kSessionUser, text)) return storage_failure();
  return {};
}

Result<void, lib::AppError> CredentialSessionStore::remove() {
  if (!store_->remove(kSessionService, kSessionUser)) return storage_failure();
  return {};
}

}  // namespace parlune::account
