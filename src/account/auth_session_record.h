// The sign-in service's token and user objects, and the one sign-in record
// kept in the credential store between runs. Keys are the service's snake case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"

namespace parlune::account {

struct UserMetadata {
  std::optional<std::string> avatar_url;
  std::optional<std::string> picture;  // used when avatar_url is absent

  bool operator==(const UserMetadata&) const = default;
};
PARLUNE_RECORD(UserMetadata, avatar_url, picture)

struct AuthUser {
  std::string id;
  std::string email;
  std::optional<std::string> email_confirmed_at;  // as the service writes it, not parsed
  std::string role;
  bool is_anonymous = false;  // absent: false; null is refused
  std::optional<UserMetadata> user_metadata;

  bool operator==(const AuthUser&) const = default;
};
PARLUNE_RECORD(AuthUser, id, email, email_confirmed_at, role, is_anonymous, user_metadata)
constexpr records::Rules json_rules(const AuthUser*) { return {.defaulted = {"is_anonymous"}}; }

// The token answer of /v1/auth/verify, /v1/auth/google-exchange and
// /v1/auth/refresh. Whether a sign-in is acceptable is decided by its user.
struct AuthSession {
  std::string access_token;
  std::string refresh_token;
  std::uint32_t expires_in = 0;  // seconds
  std::string token_type;
  AuthUser user;

  bool operator==(const AuthSession&) const = default;
};
PARLUNE_RECORD(AuthSession, access_token, refresh_token, expires_in, token_type, user)

// The access token is never part of it: that lives in memory only.
struct StoredSession {
  std::string user_id;
  std::string origin;  // the managed service the sign-in was made for
  std::string refresh_token;
  std::string email;
  std::optional<std::string> avatar_url;

  bool operator==(const StoredSession&) const = default;
};
PARLUNE_RECORD(StoredSession, user_id, origin, refresh_token, email, avatar_url)
constexpr records::Rules json_rules(const StoredSession*) { return {.defaulted = {"user_id", "avatar_url"}}; }

}  // namespace parlune::account
