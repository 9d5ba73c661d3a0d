// The user's consent to the community policy and the choice to share: kept by
// the service for a signed-in user, in the local receipt otherwise. Every
// change is announced with "privacy-changed".
#pragma once

#include <string_view>

#include "account/account_state.h"
#include "account/community/privacy.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"

namespace parlune::account {

inline constexpr std::string_view kPrivacyChangedEvent = "privacy-changed";

Result<PrivacyState, lib::AppError> privacy_get(AccountState& state, const db::DbRepo& repo);

// Records acceptance of the current policy ("id-ID" or "en-US" texts) with the
// sharing choice; sharing needs an account.
Result<PrivacyState, lib::AppError> privacy_save(AccountState& state, const db::DbRepo& repo, lib::AppHandle& app,
                                                 std::string_view version, std::string_view locale, bool sharing);

// Asks the service to delete every transcript this account has shared.
Result<void, lib::AppError> privacy_delete_shared(AccountState& state, lib::AppHandle& app);

}  // namespace parlune::account
