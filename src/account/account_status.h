// Where the user stands with the managed service, as the pages show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "account/account_state.h"
#include "lib/app_error.h"
#include "base/result.h"
#include "records/record.h"

namespace parlune::account {

struct AccountStatus {
  bool configured = false;
  bool signedIn = false;
  std::optional<std::string> email{};            // written as null when absent
  std::optional<std::string> verificationEmail{};  // the live pending code's address
  std::uint32_t retryAfterSeconds = 0;           // until another code may be asked, 0..60

  bool operator==(const AccountStatus&) const = default;
};
PARLUNE_RECORD(AccountStatus, configured, signedIn, email, verificationEmail, retryAfterSeconds)

// From the locked data alone; sends nothing.
AccountStatus account_status_of(const AccountData& data);

// Confirms a stored sign-in with the service (GET /v1/me, refreshing the token
// first when due) and then builds the status; a rejected sign-in is cleared.
Result<AccountStatus, lib::AppError> fetch_account_status(AccountData& data);

}  // namespace parlune::account
