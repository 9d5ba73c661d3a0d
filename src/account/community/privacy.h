// The user's consent to the community privacy policy and the state of
// transcript sharing: the answer of /v1/community/privacy, and the receipt kept
// under local_policy_receipt while no account is signed in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "account/community/privacy_state_record.h"
#include "base/result.h"
#include "db/settings_store.h"

namespace parlune::account {

// The service's record of the consent and the sharing choice.
inline constexpr std::string_view kPrivacyPath = "/v1/community/privacy";

// No consent known: the current policy, nothing accepted, nothing shared.
PrivacyState empty_privacy_state();

// The receipt's meaning: the decoded state when it is for the current policy,
// else (absent, unreadable, an earlier policy) the empty state.
PrivacyState receipt_state(const std::optional<std::string>& stored);

template <db::SettingsStore Store>
Result<PrivacyState, db::SettingsError<Store>> read_policy_receipt(Store& store) {
  auto stored = store.get_setting(kLocalPolicyReceiptKey);
  if (!stored) return unexpected(std::move(stored.error()));
  return receipt_state(*stored);
}

}  // namespace parlune::account
