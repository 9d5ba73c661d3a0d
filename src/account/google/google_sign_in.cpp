/*
 * Signs in through the system browser and catches the redirect on a loopback listener. The
 * listener is bound first, because its port is part of the redirect address. Under the account
 * lock the service then supplies the address to open and the attempt is recorded; the lock is
 * given up while the browser and the listener are at work. Their result waits in an outcome until
 * the lock is held again, and counts only if this attempt is still the active one. Its code is
 * then exchanged, with the PKCE verifier, for a session.
 */
#include "account/google/google_sign_in.h"

#include <sodium.h>

#include <algorithm>

#include "account/account_request.h"
#include "account/account_session.h"
#include "account/account_texts.h"
#include "account/fetch_status.h"
#include "account/google/google_start_record.h"
#include "account/wipe_sign_out.h"
#include "base/joined_text.h"
#include "base/sha256.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "net/form_urlencoded.h"
#include "net/url.h"
#include "net/web_link.h"
#include "platform/loopback_listener.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

// There is no Content-Length: the closing of the connection marks the end of the text.
constexpr std::string_view kReplyHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\nConnection: "
    "close\r\n\r\n";
constexpr std::string_view kReply = base::joined_text<kReplyHead, texts::kGoogleSignInReturned>;

lib::AppError google_error(AccountErrorKind kind = AccountErrorKind::Google) { return account_error(kind); }

std::string without_hyphens(std::string uuid) {
  uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
  return uuid;
}

// The first two words of the first line, split at Unicode white space.
std::pair<std::string_view, std::string_view> request_words(std::string_view text) {
  // Without a line feed, find gives npos and the whole text is the line.
  auto line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t start = 0;
  while (pos < line.size() && words.size() < 2) {
    std::size_t next = pos;
    if (base::is_unicode_space(base::next_char(line, next))) {
      // A run of spaces yields no empty words: at the second space of "GET  /x", pos equals start
      // and nothing is added.
      if (pos > start) words.push_back(line.substr(start, pos - start));
      start = next;
    }
    pos = next;
  }
  // A word that ends with the line has no space after it, as "/x" in "GET /x", and is added here.
  if (words.size() < 2 && start < line.size()) words.push_back(line.substr(start));
  if (words.size() < 2) return {};
  return {words[0], words[1]};
}

}  // namespace

std::string_view google_callback_reply() { return kReply; }

// NoCode tells the caller to keep listening; a code or an error ends the wait.
CallbackOutcome parse_google_callback(std::string_view request, std::string_view state) {
  const auto [method, target] = request_words(request);
  if (method != "GET" || !target.starts_with("/")) return NoCode{};
  // A target that does not parse (any local program may send control bytes)
  // is not the redirect either: the wait goes on.
  const auto url = net::parse_url("http://127.0.0.1" + std::string(target));
  if (!url) return NoCode{};
  if (url->path != "/auth/callback") return NoCode{};
  const auto pairs = net::parse_form_urlencoded(url->query.value_or(""));
  const auto named = [&](std::string_view name) {
    return std::count_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; });
  };
  // Dereferences the search result unchecked, so it may be called only once named() has shown that
  // the pair exists.
  const auto value = [&](std::string_view name) {
    return std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; })->second;
  };
  // The state is checked before error and code, so a local program that does not know it cannot
  // end the attempt, not even by reporting an error.
  if (named("state") != 1 || value("state") != state) return NoCode{};
  if (named("error") > 0) return google_error(AccountErrorKind::GoogleCancelled);
  if (named("code") != 1) return NoCode{};
  auto code = value("code");
  if (code.empty() || code.size() > kMaxGoogleCodeBytes) return NoCode{};
  return code;
}

std::optional<std::string> checked_authorization_url(std::string_view text) {
  const auto url = net::parse_url(text);
  // The domain begins with a dot, so "x.auth.parlune.app" passes, while "xauth.parlune.app" and
  // the bare "auth.parlune.app" do not.
  if (!url || url->scheme != "https" || !url->host.ends_with(kGoogleProviderDomain)) return std::nullopt;
  if (url->path != "/auth/v1/authorize" || (url->user && !url->user->empty()) || url->password) return std::nullopt;
  // Returns the parsed form instead of the input, so the browser is given the address that was
  // checked.
  return url->text;
}

std::string pkce_challenge(std::string_view verifier) {
  base::Sha256 digest;
  digest.update(verifier);
  const auto hex = digest.hex_digest();
  std::string bytes;
  // The challenge is built from the raw digest bytes, not from their hex digits: "ba78" becomes
  // the two bytes 0xBA and 0x78.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  // The length includes a closing NUL: 32 digest bytes need 43 characters and the NUL, 44 in all.
  // The resize below cuts the NUL off again.
  std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  encoded.resize(encoded.find('\0'));
  return encoded;
}

Pkce make_pkce() {
  // Two UUIDs of 32 hex digits each make 64 characters, within the 43 to 128 that PKCE allows for
  // a verifier.
  auto verifier = without_hyphens(base::new_uuid_v4()) + without_hyphens(base::new_uuid_v4());
  auto challenge = pkce_challenge(verifier);
  return {std::move(verifier), std::move(challenge)};
}

Result<AccountStatus, lib::AppError> account_google(AccountState& state, platform::Launcher& launcher,
                                                    lib::AppHandle& app, const std::string& window_label) {
  auto listener = platform::LoopbackListener::bind();
  if (!listener) return unexpected(google_error());
  const auto attempt_state = base::new_uuid_v4();
  const auto pkce = make_pkce();
  // The state travels in the redirect's own query, so it comes back with the code and ties the
  // request to this attempt.
  const auto redirect =
      "http://127.0.0.1:" + std::to_string(listener->port()) + "/auth/callback?state=" + attempt_state;

  // One copy goes into the recorded attempt and this one to the listener, so that ending the
  // attempt from another call can stop the wait.
  rt::CancellationToken attempt;
  Start start;
  AccountLimits limits;
  {
    auto held = lock_account(state);
    if (!held) return unexpected(std::move(held.error()));
    auto& data = **held;
    if (auto loaded = load_stored_session(data); !loaded) return unexpected(std::move(loaded.error()));
    if (data.session) return unexpected(account_error(AccountErrorKind::AlreadySignedIn));
    auto started = account_request<Start>(data, "/v1/auth/google-start",
                                          nlohmann::json{{"challenge", pkce.challenge}, {"redirectUri", redirect}});
    if (!started) return unexpected(std::move(started.error()));
    start = std::move(*started);
    // The earlier attempt is ended before its record is overwritten, since afterwards nothing in
    // the account data would lead to it. This comes after a successful start, so a failed one
    // disturbs neither that attempt nor a pending e-mail code.
    data.attempt.end();
    data.pending_verification.reset();
    data.attempt = GoogleAttempt{.active = true, .state = attempt_state, .token = attempt};
    // Copied because the waiting below runs without the lock.
    limits = data.limits;
  }

  const auto address = checked_authorization_url(start.url);
  if (!address) return unexpected(google_error());
  CallbackOutcome outcome = NoCode{};
  const bool opened =
      rt::try_run_blocking([&] { return net::open_web_link(launcher, *address).has_value(); }).value_or(false);
  if (!opened) {
    outcome = account_error(AccountErrorKind::Browser);
  } else {
    const auto deadline = std::chrono::steady_clock::now() + limits.google_wait;
    const auto end = listener->serve(
        [&](std::optional<std::string_view> request) {
          // Anything but this attempt's redirect gets the reply, and the wait goes on.
          if (!request || !base::is_valid_utf8(*request)) return false;
          outcome = parse_google_callback(*request, attempt_state);
          return !std::holds_alternative<NoCode>(outcome);
        },
        kReply, attempt, deadline,
        platform::ListenerLimits{.read = limits.callback_read, .write = limits.callback_write});
    // These ends replace the NoCode that an ignored request may have left in the outcome.
    if (end == platform::LoopbackListener::End::Cancelled) outcome = account_error(AccountErrorKind::GoogleCancelled);
    if (end == platform::LoopbackListener::End::TimedOut) outcome = account_error(AccountErrorKind::GoogleTimeout);
    if (end == platform::LoopbackListener::End::Failed) outcome = google_error();
  }

  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  auto& data = **held;
  // During the wait the attempt may have been cancelled or replaced by a newer one, which the
  // state tells apart. Such an attempt reports GoogleCancelled whatever its outcome was.
  if (!data.attempt.active || data.attempt.state != attempt_state) {
    return unexpected(account_error(AccountErrorKind::GoogleCancelled));
  }
  // Cleared before the outcome is examined, so a browser failure or a timeout leaves no active
  // attempt behind either.
  data.attempt.active = false;
  if (auto* error = std::get_if<lib::AppError>(&outcome)) return unexpected(std::move(*error));
  const auto* code = std::get_if<std::string>(&outcome);
  if (code == nullptr) return unexpected(google_error());
  // The verifier shows that this code belongs to whoever made the challenge; the code alone is not
  // enough for the exchange.
  auto answer = account_request<AuthSession>(data, "/v1/auth/google-exchange",
                                             nlohmann::json{{"code", *code}, {"verifier", pkce.verifier}});
  if (!answer) return unexpected(std::move(answer.error()));
  if (auto accepted = accept_auth_session(data, *answer); !accepted) return unexpected(std::move(accepted.error()));
  data.pending_verification.reset();
  auto status = fetch_account_status(data);
  if (!status) return status;
  (void)app.emit(kAccountChangedEvent, window_label);
  return status;
}

// Gets through during the wait for the browser because account_google does not hold the lock then.
Result<void, lib::AppError> account_google_cancel(AccountState& state) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  (*held)->attempt.end();
  return {};
}

}  // namespace parlune::account
