#include "account/community/privacy.h"

#include "records/codec.h"

namespace parlune::account {

PrivacyState empty_privacy_state() { return PrivacyState{std::string(kPolicyVersion), false, false, 0, std::nullopt}; }

PrivacyState receipt_state(const std::optional<std::string>& stored) {
  if (!stored) return empty_privacy_state();
  auto receipt = records::from_json_text<PrivacyState>(*stored);
  // Consent given to an earlier policy counts as none.
  if (!receipt || receipt->version != kPolicyVersion) return empty_privacy_state();
  return std::move(*receipt);
}

}  // namespace parlune::account
