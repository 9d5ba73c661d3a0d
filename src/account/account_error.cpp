/*
 * Joins three vocabularies: account error kinds, the application's error kinds and the codes the
 * service sends. A kind becomes a name by its position in one table, and that name is looked up
 * among the application's kinds, so the two enums are linked by spelling. A second table leads
 * from service codes back to account kinds.
 */
#include "account/account_error.h"

#include <array>
#include <utility>

#include "account/account_texts.h"

namespace parlune::account {
namespace {

// Indexed by the enum's value, so the order must follow AccountErrorKind: Network has value 2 and
// kNames[2] is "Network". A kind added in the middle needs its name at the same position.
constexpr std::array<std::string_view, 27> kNames = {
    "Configuration",   "NotConfigured", "Network",        "Response",       "Storage",       "SignedOut",
    "AlreadySignedIn", "Email",         "Code",           "CodeExpired",    "RateLimited",   "Rejected",
    "Unavailable",     "Blocked",       "PolicyRequired", "GoogleSetup",    "Google",        "GoogleCancelled",
    "GoogleTimeout",   "Browser",       "SupportMissing", "SupportChanged", "SupportClosed", "SupportLimit",
    "SocialLink",      "SocialBrowser", "ShareTooLarge",
};

// Codes may share a kind: UNAUTHORIZED and AUTH_REJECTED both give Rejected, the kind on which a
// token refresh signs the device out.
constexpr std::array<std::pair<std::string_view, AccountErrorKind>, 11> kServerCodes = {{
    {"NOT_FOUND", AccountErrorKind::SupportMissing},
    {"UNAUTHORIZED", AccountErrorKind::Rejected},
    {"AUTH_REJECTED", AccountErrorKind::Rejected},
    {"AUTH_DISABLED", AccountErrorKind::Unavailable},
    {"AUTH_RATE_LIMITED", AccountErrorKind::RateLimited},
    {"ACCOUNT_BLOCKED", AccountErrorKind::Blocked},
    {"POLICY_REQUIRED", AccountErrorKind::PolicyRequired},
    {"GOOGLE_NOT_CONFIGURED", AccountErrorKind::GoogleSetup},
    {"SUPPORT_LIMIT", AccountErrorKind::SupportLimit},
    {"ADMIN_CONFLICT", AccountErrorKind::SupportChanged},
    {"SUPPORT_CLOSED", AccountErrorKind::SupportClosed},
}};

}  // namespace

std::string_view kind_name(AccountErrorKind kind) { return kNames.at(static_cast<std::size_t>(kind)); }

// Every account kind is one of the application's kinds (the tests hold them to it).
lib::AppError account_error(AccountErrorKind kind) {
  // A name the application does not know becomes Internal instead of failing.
  return lib::account_error(lib::error_kind_named(kind_name(kind)).value_or(lib::ErrorKind::Internal));
}

bool is_account_error(const lib::AppError& error, AccountErrorKind kind) { return error == account_error(kind); }

std::optional<AccountErrorKind> kind_of_server_code(std::string_view code) {
  for (const auto& [name, kind] : kServerCodes) {
    if (name == code) return kind;
  }
  return std::nullopt;
}

lib::AppError account_unavailable_error() { return lib::refusal(texts::kAccountUnavailable); }

}  // namespace parlune::account
