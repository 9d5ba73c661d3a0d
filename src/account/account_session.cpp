/*
 * Keeps the signed-in session in memory and its stored record in step; callers hold the account
 * lock throughout. Asking for an access token first loads the stored record, then reuses the
 * cached token or trades the refresh token for a new answer. That answer passes the same checks
 * and the same save as one from a fresh sign-in. If the service rejects the refresh token, both
 * the memory and the stored entry are cleared.
 */
#include "account/account_session.h"

#include <spdlog/spdlog.h>

#include "account/account_error.h"
#include "account/account_request.h"
#include "account/email_address.h"
#include "base/uuid.h"
#include "records/codec.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

// The shortest accepted lifetime equals the reuse margin: a token granted for 60 seconds is handed
// out once by the refresh that fetched it, and the next request refreshes again.
constexpr std::uint32_t kMinExpiresIn = 60;
constexpr std::uint32_t kMaxExpiresIn = 86400;
constexpr std::size_t kMaxAccessTokenBytes = 16384;
constexpr std::size_t kMaxRefreshTokenBytes = 8192;
constexpr std::int64_t kTokenReuseMargin = 60;

// The token goes into an Authorization header: only visible ASCII, no spaces,
// so that no answer can add a header line.
bool is_plain_token(std::string_view token) {
  for (char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E) return false;
  }
  return true;
}

// An empty confirmation time counts as unconfirmed. The refresh token is checked for presence and
// size but not for its characters, because it travels in a JSON body and not in a header.
bool acceptable(const AuthSession& answer) {
  const auto& user = answer.user;
  return !user.is_anonymous && user.role == "authenticated" && user.email_confirmed_at &&
         !user.email_confirmed_at->empty() && base::is_uuid_text(user.id) && answer.token_type == "bearer" &&
         answer.expires_in >= kMinExpiresIn && answer.expires_in <= kMaxExpiresIn && !answer.access_token.empty() &&
         answer.access_token.size() <= kMaxAccessTokenBytes && is_plain_token(answer.access_token) &&
         !answer.refresh_token.empty() && answer.refresh_token.size() <= kMaxRefreshTokenBytes;
}

// Runs a store operation on the blocking pool; a job that throws is Storage.
template <class F>
auto on_blocking_pool(F&& operation) -> decltype(operation()) {
  // Two layers of failure: the outer result says whether the job ran through, the inner one is the
  // operation's own answer and is passed on as it is.
  auto done = rt::try_run_blocking(std::forward<F>(operation));
  if (!done) return storage_failure();
  return std::move(*done);
}

}  // namespace

Result<void, lib::AppError> load_stored_session(AccountData& data) {
  if (data.session_loaded) return {};
  auto text = on_blocking_pool([store = data.session_store] { return store->load(); });
  if (!text) return unexpected(std::move(text.error()));
  // No entry is a normal signed-out state, and is remembered so that the store is not asked again.
  if (!*text) {
    data.session_loaded = true;
    return {};
  }
  auto stored = records::from_json_text<StoredSession>(**text);
  if (!stored) return storage_failure();
  // Set only once the record has been decoded, so after a failed read or an undecodable record the
  // next call tries again.
  data.session_loaded = true;
  // A refresh token belongs to the service that issued it, so a record from another origin is not
  // used; it is left in the store.
  if (!data.origin || stored->origin != *data.origin) return {};
  data.session = SignedInSession{.stored = std::move(*stored)};
  return {};
}

Result<void, lib::AppError> accept_auth_session(AccountData& data, const AuthSession& answer) {
  data.attempt.end();
  if (!acceptable(answer)) return unexpected(account_error(AccountErrorKind::Response));
  if (!data.origin) return unexpected(account_error(AccountErrorKind::NotConfigured));
  const auto now = data.now();
  auto email = validate_email(answer.user.email);
  if (!email) return unexpected(std::move(email.error()));
  std::optional<std::string> avatar;
  if (answer.user.user_metadata) {
    // The avatar_url field wins over picture; with neither, the session has no avatar.
    avatar = answer.user.user_metadata->avatar_url ? answer.user.user_metadata->avatar_url
                                                   : answer.user.user_metadata->picture;
  }
  SignedInSession session{
      .stored = StoredSession{.user_id = answer.user.id,
                              .origin = *data.origin,
                              .refresh_token = answer.refresh_token,
                              .email = std::move(*email),
                              .avatar_url = std::move(avatar)},
      .access_token = answer.access_token,
      .expires_at = now + answer.expires_in,
  };
  const auto text = records::to_json_text(session.stored);
  // Saved before the memory changes: if the store fails, the previous session stays in place. The
  // access token is not part of the saved text.
  auto saved = on_blocking_pool([store = data.session_store, &text] { return store->save(text); });
  if (!saved) return unexpected(std::move(saved.error()));
  data.session = std::move(session);
  data.session_loaded = true;
  return {};
}

Result<std::string, lib::AppError> refresh_access_token(AccountData& data, const rt::CancellationToken& token) {
  if (auto loaded = load_stored_session(data); !loaded) return unexpected(std::move(loaded.error()));
  if (!data.session) return unexpected(account_error(AccountErrorKind::SignedOut));
  // With an expiry at 1000 the cached token is reused up to 939; at 940 it is refreshed. A session
  // just loaded from the store has expiry 0, so its first use refreshes.
  if (data.session->expires_at > data.now() + kTokenReuseMargin) return data.session->access_token;
  auto answer = account_request<AuthSession>(data, "/v1/auth/refresh",
                                             nlohmann::json{{"refreshToken", data.session->stored.refresh_token}},
                                             std::nullopt, token);
  if (!answer) {
    // Only a rejection ends the session. A network failure or rate limit leaves it, so a later
    // call can try the same refresh token. If clearing fails, the caller gets that error instead
    // of Rejected.
    if (is_account_error(answer.error(), AccountErrorKind::Rejected)) {
      spdlog::info("The managed service refused the sign-in session; signing out on this device");
      if (auto cleared = clear_stored_session(data); !cleared) return unexpected(std::move(cleared.error()));
    }
    return unexpected(std::move(answer.error()));
  }
  if (auto accepted = accept_auth_session(data, *answer); !accepted) return unexpected(std::move(accepted.error()));
  // Reads the new token, since accepting the answer has replaced the session.
  return data.session->access_token;
}

Result<void, lib::AppError> clear_stored_session(AccountData& data) {
  data.attempt.end();
  // Memory is emptied before the store is touched, so the session held there is gone even when the
  // removal fails.
  data.session.reset();
  data.pending_verification.reset();
  auto removed = on_blocking_pool([store = data.session_store] { return store->remove(); });
  if (!removed) return removed;
  data.session_loaded = true;
  return {};
}

}  // namespace parlune::account
