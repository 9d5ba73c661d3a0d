// The user's consent to the community privacy policy and the state of
// transcript sharing, as the service answers it and the local receipt keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/record.h"

namespace parlune::account {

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

}  // namespace parlune::account
