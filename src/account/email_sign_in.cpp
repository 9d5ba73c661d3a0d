/*
 * Signs in with an e-mailed code in two calls that share the pending verification in the locked
 * account data. The first has the service send a code and records the address, a fresh id and two
 * times. The second copies that record, gives up the lock while the user types, then takes it
 * again and goes on only if the same record is still there and unexpired. An accepted answer
 * becomes the session, the record is dropped, and the status is confirmed before the event goes
 * out.
 */
#include "account/email_sign_in.h"

#include <openssl/crypto.h>

#include "account/account_request.h"
#include "account/account_session.h"
#include "account/account_texts.h"
#include "account/email_address.h"
#include "account/wipe_sign_out.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "rt/task_pool.h"

namespace parlune::account {
namespace {

// A copy of the pending verification's identity, which stays usable after the account lock is
// given up.
struct PendingCode {
  std::string id;
  std::string email;
};

// Success carries the verification that is still live; the error means there is none. The end time
// itself counts as expired: a code sent at 1000 works at 1599 and fails at 1600.
Result<PendingCode, lib::AppError> email_code_expired(const AccountData& data) {
  const auto& pending = data.pending_verification;
  if (!pending || data.now() >= pending->expires_at) return unexpected(account_error(AccountErrorKind::CodeExpired));
  return PendingCode{pending->id, pending->email};
}

// The code stays text, so leading zeros count: "012345" passes, while "12345" is too short.
bool is_code(std::string_view code) {
  if (code.size() < 6 || code.size() > 8) return false;
  return std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<std::string, lib::AppError> prompt_email_code(platform::NativePrompt& prompt, std::string_view address,
                                                     const lib::CoreTexts& texts) {
  auto answer = prompt.ask_secret(email_code_prompt(address, texts));
  if (!answer) {
    if (answer.error().kind == platform::PromptError::Kind::Cancelled) {
      return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
    }
    return unexpected(lib::detailed_error(lib::ErrorKind::CredentialDialog, "error.keyring",
                                          texts::kCredentialDialogFailed + answer.error().message + ")"));
  }
  if (!base::is_valid_utf8(*answer)) {
    // No WipedText owns the answer yet, so this early return has to wipe the bytes itself.
    OPENSSL_cleanse(answer->data(), answer->size());
    return unexpected(lib::plain_error(lib::ErrorKind::Validation, "error.empty_key"));
  }
  return std::move(*answer);
}

// Wipes the code's bytes when it goes out of scope.
struct WipedText {
  std::string text;
  // A plain fill just before the string is freed could be dropped by the compiler as a dead store;
  // OPENSSL_cleanse is not.
  ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

platform::SecretPromptRequest email_code_prompt(std::string_view address, const lib::CoreTexts& texts) {
  return {.caption = texts.email_code_caption,
          .message = texts.email_code_lead + std::string(address) + texts.email_code_tail,
          .cancel_label = texts.dialog_cancel,
          .ok_label = texts.dialog_ok};
}

Result<AccountStatus, lib::AppError> account_email(AccountState& state, std::string_view email, bool create_account) {
  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  auto& data = **held;
  if (!data.origin) return unexpected(account_error(AccountErrorKind::NotConfigured));
  // The session is looked at only after a successful load, so a failed load is reported instead of
  // passing for signed out.
  if (auto loaded = load_stored_session(data); !loaded) return unexpected(std::move(loaded.error()));
  if (data.session) return unexpected(account_error(AccountErrorKind::AlreadySignedIn));
  auto address = validate_email(email);
  if (!address) return unexpected(std::move(address.error()));
  // After a code sent at 1000, a request at 1059 is refused and one at 1060 goes through.
  if (data.pending_verification && data.now() < data.pending_verification->resend_at) {
    return unexpected(account_error(AccountErrorKind::RateLimited));
  }
  auto sent = account_request<nlohmann::json>(data, "/v1/auth/email",
                                              nlohmann::json{{"createAccount", create_account}, {"email", *address}});
  if (!sent) return unexpected(std::move(sent.error()));
  // Reached only once the service took the request: a failed send leaves a waiting Google attempt
  // and the earlier pending code as they were.
  data.attempt.end();
  // Each send gets its own id, so a dialog still open for the previous code is recognised as
  // outdated in account_verify.
  auto id = base::new_uuid_v4();
  const auto sent_at = data.now();
  const auto resend_from = data.now();
  data.pending_verification = PendingVerification{.email = std::move(*address),
                                                  .id = std::move(id),
                                                  .expires_at = sent_at + kCodeLifetimeSecs,
                                                  .resend_at = resend_from + kResendAfterSecs};
  return account_status_of(data);
}

Result<AccountStatus, lib::AppError> account_verify(AccountState& state, platform::NativePrompt& prompt,
                                                    lib::AppHandle& app, const std::string& window_label) {
  PendingCode pending;
  {
    // The block ends the lock before the dialog opens; otherwise every other account call would
    // wait for as long as the user types.
    auto held = lock_account(state);
    if (!held) return unexpected(std::move(held.error()));
    auto expired = email_code_expired(**held);
    if (!expired) return unexpected(std::move(expired.error()));
    pending = std::move(*expired);
  }
  const auto& words = lib::core_texts(app);
  auto asked =
      rt::try_run_blocking([&prompt, &pending, &words] { return prompt_email_code(prompt, pending.email, words); });
  if (!asked) return unexpected(account_error(AccountErrorKind::Code));
  auto& typed = *asked;
  if (!typed) return unexpected(std::move(typed.error()));
  WipedText code{std::move(*typed)};

  auto held = lock_account(state);
  if (!held) return unexpected(std::move(held.error()));
  auto& data = **held;
  // While the dialog was open the code may have expired, been replaced by a new one, or been
  // dropped by a Google sign-in. Ids are compared, not addresses, because the same address can ask
  // twice.
  auto current = email_code_expired(data);
  if (!current || current->id != pending.id) return unexpected(account_error(AccountErrorKind::CodeExpired));
  // A mistyped code costs no request and leaves the pending verification in place for another try.
  if (!is_code(code.text)) return unexpected(account_error(AccountErrorKind::Code));
  auto answer = account_request<AuthSession>(data, "/v1/auth/verify",
                                             nlohmann::json{{"code", code.text}, {"email", current->email}});
  if (!answer) {
    // For this request a rejection means a wrong code; other failures go to the caller unchanged.
    if (is_account_error(answer.error(), AccountErrorKind::Rejected)) {
      return unexpected(account_error(AccountErrorKind::Code));
    }
    return unexpected(std::move(answer.error()));
  }
  // Checked before the session is accepted, so a session for another address is never taken over.
  if (!same_address_ignoring_ascii_case(answer->user.email, current->email)) {
    return unexpected(account_error(AccountErrorKind::Response));
  }
  if (auto accepted = accept_auth_session(data, *answer); !accepted) return unexpected(std::move(accepted.error()));
  data.pending_verification.reset();
  auto status = fetch_account_status(data);
  if (!status) return status;
  // The lock is given up before the event, so a window that reacts by asking for the account
  // status need not wait for this call.
  held->release();
  (void)app.emit(kAccountChangedEvent, window_label);
  return status;
}

}  // namespace parlune::account
