// Signing the account out on this device as part of the wipe of all data.
#pragma once

#include <string_view>

#include "lib/app_handle.h"

namespace parlune::account {

// To every window; the payload names the window that made the change ("*":
// none, so every window reloads its account state).
inline constexpr std::string_view kAccountChangedEvent = "account-changed";

// True when the account is signed out in memory and its stored sign-in entry
// is gone. Without an account state there is nothing to sign out: true. The
// device identifier stays.
bool sign_out_for_wipe(lib::AppHandle& app);

}  // namespace parlune::account
