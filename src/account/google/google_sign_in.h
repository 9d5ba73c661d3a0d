// Sign-in with Google in the system browser: a PKCE authorization whose
// redirect comes back to a short-lived listener on 127.0.0.1, its code
// exchanged at the managed service for a session.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "account/account_state.h"
#include "account/account_status_record.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "platform/launcher.h"

namespace parlune::account {

// The sign-in provider's domain: an authorization address must be on a host under it.
inline constexpr std::string_view kGoogleProviderDomain = ".auth.parlune.app";
inline constexpr std::size_t kMaxGoogleCodeBytes = 2048;

// What the browser's redirect brought: the code, or nothing for this attempt.
struct NoCode {};
using CallbackOutcome = std::variant<NoCode, std::string, lib::AppError>;

// One request text on the listener: GET /auth/callback with exactly one state
// equal to `state`, then GoogleCancelled for an error, else one code of 1 to
// 2048 bytes.
CallbackOutcome parse_google_callback(std::string_view request, std::string_view state);

// The 167-byte reply every request on the listener gets.
std::string_view google_callback_reply();

// The authorization address in its normalised form; nothing when it is not an
// https address on the provider's domain with the path /auth/v1/authorize.
std::optional<std::string> checked_authorization_url(std::string_view url);

// A 64-digit verifier and its challenge, the unpadded URL-safe Base64 of its SHA-256.
struct Pkce {
  std::string verifier;
  std::string challenge;
};
Pkce make_pkce();
std::string pkce_challenge(std::string_view verifier);

Result<AccountStatus, lib::AppError> account_google(AccountState& state, platform::Launcher& launcher,
                                                    lib::AppHandle& app, const std::string& window_label);

// Ends the waiting attempt, if one waits.
Result<void, lib::AppError> account_google_cancel(AccountState& state);

}  // namespace parlune::account
