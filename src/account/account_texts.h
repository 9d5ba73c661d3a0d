// The user-facing texts of the account and its sign-in, as the core sends them.
#pragma once

#include <string_view>

namespace parlune::account::texts {

inline constexpr const char* kAccountUnavailable = "Akun belum tersedia.";
inline constexpr const char* kCredentialDialogFailed = "Credential dialog failed (";
inline constexpr const char* kNoCredentialDialog = "Credential dialog failed (no dialog)";
// The browser tab's page once the sign-in has come back.
inline constexpr std::string_view kGoogleSignInReturned =
    "Return to Parlune to finish signing in. You may close this tab.";

}  // namespace parlune::account::texts
