// Where the user stands with the managed service, as the pages show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"

namespace parlune::account {

struct AccountStatus {
  bool configured = false;
  bool signedIn = false;
  std::optional<std::string> email{};              // written as null when absent
  std::optional<std::string> verificationEmail{};  // the live pending code's address
  std::uint32_t retryAfterSeconds = 0;             // until another code may be asked, 0..60

  bool operator==(const AccountStatus&) const = default;
};
PARLUNE_RECORD(AccountStatus, configured, signedIn, email, verificationEmail, retryAfterSeconds)

}  // namespace parlune::account
