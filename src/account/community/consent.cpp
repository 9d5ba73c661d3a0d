/*
 * Reads and changes the user's policy consent in one of two homes: the managed service when a
 * session is loaded, the local settings otherwise. Reading and saving take the account lock and
 * load the stored session before they choose between the two. Signed-in calls then refresh the
 * access token and send it as the bearer. A change is announced only once it has succeeded.
 */
#include "account/community/consent.h"

#include "account/account_request.h"
#include "account/account_session.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "records/codec.h"

namespace parlune::account {
namespace {

// The result is dropped: the change is already made, so a failed emit must not turn it into an
// error.
void announce(lib::AppHandle& app) { (void)app.emit(kPrivacyChangedEvent, nullptr); }

}  // namespace

Result<PrivacyState, lib::AppError> privacy_get(AccountState& state, const db::DbRepo& repo) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  if (auto loaded = load_stored_session(**held); !loaded) return unexpected(std::move(loaded.error()));
  // Signed out, no request is made, and a receipt for an earlier policy reads as nothing accepted.
  if (!(*held)->session) {
    db::DbSettingsStore store(repo);
    return lib::map_storage_result(read_policy_receipt(store));
  }
  auto bearer = refresh_access_token(**held);
  if (!bearer) return unexpected(std::move(bearer.error()));
  return account_request<PrivacyState>(**held, kPrivacyPath, std::nullopt, *bearer);
}

Result<PrivacyState, lib::AppError> privacy_save(AccountState& state, const db::DbRepo& repo, lib::AppHandle& app,
                                                 std::string_view version, std::string_view locale, bool sharing) {
  // Tested before the lock and any write, so acceptance of another policy version is refused in
  // both homes.
  if (version != kPolicyVersion || (locale != "id-ID" && locale != "en-US")) {
    return unexpected(account_error(AccountErrorKind::PolicyRequired));
  }
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  if (auto loaded = load_stored_session(**held); !loaded) return unexpected(std::move(loaded.error()));
  if (!(*held)->session) {
    if (sharing) return unexpected(account_error(AccountErrorKind::SignedOut));
    // The empty state carries the current version, which receipt_state compares when the receipt
    // is read back. Sharing stays false and sharedCount 0.
    PrivacyState receipt = empty_privacy_state();
    receipt.accepted = true;
    db::DbSettingsStore store(repo);
    auto written = lib::map_storage_result(store.set_setting(kLocalPolicyReceiptKey, records::to_json_text(receipt)));
    if (!written) return unexpected(std::move(written.error()));
    announce(app);
    return receipt;
  }
  auto bearer = refresh_access_token(**held);
  if (!bearer) return unexpected(std::move(bearer.error()));
  const nlohmann::json body = {{"accepted", true}, {"locale", locale}, {"sharing", sharing}, {"version", version}};
  auto saved = account_request<PrivacyState>(**held, kPrivacyPath, body, *bearer);
  if (!saved) return unexpected(std::move(saved.error()));
  announce(app);
  return saved;
}

Result<void, lib::AppError> privacy_delete_shared(AccountState& state, lib::AppHandle& app) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  auto bearer = refresh_access_token(**held);
  if (!bearer) return unexpected(std::move(bearer.error()));
  auto deleted =
      account_request<nlohmann::json>(**held, "/v1/community/interviews/delete", nlohmann::json::object(), *bearer);
  if (!deleted) return unexpected(std::move(deleted.error()));
  announce(app);
  return {};
}

}  // namespace parlune::account
