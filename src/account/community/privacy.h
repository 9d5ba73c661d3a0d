// The user's consent to the community privacy policy and the state of
// transcript sharing: the answer of /v1/community/privacy, and the receipt kept
// under local_policy_receipt while no account is signed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/settings_store.h"
#include "base/result.h"
#include "records/record.h"

namespace parlune::account {

// The service's record of the consent and the sharing choice.
inline constexpr std::string_view kPrivacyPath = "/v1/community/privacy";

inline constexpr std::string_view kPolicyVersion = "2026-11-03";
inline constexpr std::string_view kLocalPolicyReceiptKey = "local_policy_receipt";

// Every key but sharingSince is required; a value is never completed from the
// empty state.
struct PrivacyState {
  std::string version;
  bool accepted = false;
  bool sharing = false;
  std::uint32_t sharedCount = 0;            // shared submissions the service still keeps
  std::optional<std::string> sharingSince;  // the service's time text, not parsed

  bool operator==(const PrivacyState&) const = default;
};
PARLUNE_RECORD(PrivacyState, version, accepted, sharing, sharedCount, sharingSince)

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
