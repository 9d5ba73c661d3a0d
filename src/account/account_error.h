// The failures of the account and the managed-service features: one closed set
// of kinds, each reaching the page as {code: Kind, messageId: "error.account.Kind"}.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::account {

enum class AccountErrorKind {
  Configuration,
  NotConfigured,
  Network,
  Response,
  Storage,
  SignedOut,
  AlreadySignedIn,
  Email,
  Code,
  CodeExpired,
  RateLimited,
  Rejected,
  Unavailable,
  Blocked,
  PolicyRequired,
  GoogleSetup,
  Google,
  GoogleCancelled,
  GoogleTimeout,
  Browser,
  SupportMissing,
  SupportChanged,
  SupportClosed,
  SupportLimit,
  SocialLink,
  SocialBrowser,
  ShareTooLarge,
};

std::string_view kind_name(AccountErrorKind kind);

lib::AppError account_error(AccountErrorKind kind);
// The account's stored session or receipt could not be read or written.
inline auto storage_failure() { return unexpected(account_error(AccountErrorKind::Storage)); }

// Whether the error is the account error of that kind.
bool is_account_error(const lib::AppError& error, AccountErrorKind kind);

// The kind a service error code stands for ("AUTH_REJECTED" → Rejected, ...),
// compared exactly; nothing for a code the table does not list.
std::optional<AccountErrorKind> kind_of_server_code(std::string_view code);

// Without an account state registered: Validation / "Akun belum tersedia.".
lib::AppError account_unavailable_error();

}  // namespace parlune::account
