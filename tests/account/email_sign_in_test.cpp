/*
 * Runs email sign-in and sign-out against a fake account service, a scripted dialog and a test
 * application. The usual path is account_email, which sends an address and leaves a verification
 * pending, then account_verify, which asks for the code in a dialog and exchanges it for a stored
 * session. The fixtures wrap these calls, while the tests move a fake clock, script a service
 * answer or make the credential store fail. They then check the result, the requests sent, the
 * events and the stored session.
 */
#include "account/email_sign_in.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "account/fetch_status.h"
#include "account_fixture.h"
#include "ipc/sign_out.h"
#include "platform/memory/scripted_prompt.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::account {
namespace {

// A dialog that stays open until the test answers it.
class HeldPrompt final : public platform::NativePrompt {
 public:
  // Signals that the dialog is open, then blocks the calling thread until answer is called. A
  // promise can be fulfilled only once, so one HeldPrompt serves a single dialog.
  Result<std::string, platform::PromptError> ask_secret(const platform::SecretPromptRequest&) override {
    opened_.set_value();
    return answer_.get_future().get();
  }
  void wait_open() { opened_.get_future().wait(); }
  void answer(std::string code) { answer_.set_value(std::move(code)); }

 private:
  std::promise<void> opened_;
  std::promise<Result<std::string, platform::PromptError>> answer_;
};

class EmailSignInTest : public AccountTest {
 protected:
  Result<AccountStatus, lib::AppError> request_code(std::string_view email = "user@example.com") {
    return account_email(*state_, email, false);
  }
  Result<AccountStatus, lib::AppError> verify(std::string code) {
    // The code has to be queued before the call, because a dialog that finds the queue empty
    // counts as cancelled.
    prompt_.queue_answers({std::move(code)});
    return account_verify(*state_, prompt_, app_, "settings");
  }
  Result<AccountStatus, lib::AppError> status() {
    // The lock lasts for this one call, so the next request in the test can take it again.
    auto held = lock();
    return fetch_account_status(*held);
  }
  std::size_t code_requests() { return service_.requests("/v1/auth/email").size(); }

  platform::ScriptedPrompt prompt_;
  testing::TestApp app_;
};

TEST_F(EmailSignInTest, ACodeIsSentForTheTrimmedAddressAndTheStatusShowsItsCountdown) {
  // Only the outer spaces are removed; the letter case goes out as typed. The last argument
  // becomes createAccount in the body.
  auto sent = account_email(*state_, "  Rina@Example.COM ", true);
  ASSERT_TRUE(sent) << sent.error().kind;
  EXPECT_EQ(service_.requests("/v1/auth/email").at(0).body, R"({"createAccount":true,"email":"Rina@Example.COM"})");
  EXPECT_EQ(*sent, (AccountStatus{.configured = true,
                                  .signedIn = false,
                                  .email = std::nullopt,
                                  .verificationEmail = "Rina@Example.COM",
                                  .retryAfterSeconds = 60}));
  clock_->advance(30);
  EXPECT_EQ(status()->retryAfterSeconds, 30u);
  // 30 + 570 = 600 seconds after the request the verification has expired, and the address and
  // countdown leave the status together.
  clock_->advance(570);
  EXPECT_EQ(status().value(), (AccountStatus{.configured = true}));
}

TEST_F(EmailSignInTest, AnotherCodeWaitsSixtySecondsForAnyAddressAndAFailedRequestKeepsTheOldOne) {
  ASSERT_TRUE(request_code());
  // At 59 seconds the wait still holds, for a different address too. The refusal comes before
  // anything is sent, so the request count stays at 1.
  clock_->advance(59);
  EXPECT_EQ(request_code("other@example.com").error(), account_error(AccountErrorKind::RateLimited));
  EXPECT_EQ(code_requests(), 1u);
  clock_->advance(1);
  // At 59 + 1 = 60 seconds the request is sent and fails. The failure neither replaces the pending
  // address nor starts a new wait: the next request succeeds without moving the clock.
  service_.answer("/v1/auth/email", test::FakeAnswer{.status = 503});
  EXPECT_EQ(request_code("other@example.com").error(), account_error(AccountErrorKind::Network));
  EXPECT_EQ(status()->verificationEmail, "user@example.com");
  EXPECT_TRUE(request_code("other@example.com"));
  EXPECT_EQ(status()->verificationEmail, "other@example.com");
}

TEST_F(EmailSignInTest, RefusalsInTheirOrder) {
  EXPECT_EQ(request_code("not an address").error(), account_error(AccountErrorKind::Email));
  sign_in();
  // The same bad address now gives AlreadySignedIn, so the sign-in is checked before the address.
  EXPECT_EQ(request_code("not an address").error(), account_error(AccountErrorKind::AlreadySignedIn));
  EXPECT_EQ(code_requests(), 0u);
}

TEST_F(EmailSignInTest, TheTypedCodeSignsInAndEveryWindowHearsOfIt) {
  // The typed and the answered address differ only in letter case and must count as the same one.
  // The request keeps the typed spelling, while the status shows the service's.
  ASSERT_TRUE(request_code("User@Example.com"));
  service_.state().answered_email = "user@example.COM";  // the service's own letter case
  auto signed_in = verify("123456");
  ASSERT_TRUE(signed_in) << signed_in.error().kind;
  EXPECT_TRUE(signed_in->signedIn);
  EXPECT_EQ(signed_in->email, "user@example.COM");
  EXPECT_EQ(signed_in->verificationEmail, std::nullopt);
  EXPECT_EQ(service_.requests("/v1/auth/verify").at(0).body, R"({"code":"123456","email":"User@Example.com"})");
  // The code is spent once: it goes on a connection of its own, never on a kept
  // one whose close could have it sent twice.
  EXPECT_NE(service_.requests("/v1/auth/verify").at(0).remote_port,
            service_.requests("/v1/auth/email").at(0).remote_port);
  EXPECT_EQ(prompt_.asked().at(0).caption, "Parlune — Verifikasi email");
  EXPECT_EQ(prompt_.asked().at(0).message,
            "Kode untuk User@Example.com. Masukkan kode dari email pada kolom di bawah.");
  ASSERT_EQ(app_.events().size(), 1u);
  EXPECT_EQ(app_.events()[0].name, "account-changed");
  EXPECT_EQ(app_.events()[0].payload, "settings");
  EXPECT_TRUE(stored_session());
}

TEST_F(EmailSignInTest, MalformedAndRefusedCodesLeaveTheVerificationForAnotherTry) {
  ASSERT_TRUE(request_code());
  // Codes are neither trimmed nor converted: spaces and full-width digits are refused like a wrong
  // length. Five and nine digits fail here without a request, while the six and eight digits used
  // below reach the service.
  for (const std::string code : {"12345", "123456789", "123 456", " 123456", "123456 ", "１２３４５６", ""}) {
    EXPECT_EQ(verify(code).error(), account_error(AccountErrorKind::Code)) << code;
  }
  EXPECT_TRUE(service_.requests("/v1/auth/verify").empty());
  EXPECT_EQ(verify("000000").error(), account_error(AccountErrorKind::Code));  // refused by the service
  EXPECT_EQ(service_.requests("/v1/auth/verify").at(0).body, R"({"code":"000000","email":"user@example.com"})");
  // The refusal did not use up the pending verification, so this code works without a new
  // request_code.
  service_.state().code = "12345678";
  EXPECT_TRUE(verify("12345678"));
}

TEST_F(EmailSignInTest, DialogOutcomesAndExpiry) {
  EXPECT_EQ(account_verify(*state_, prompt_, app_, "settings").error(),
            account_error(AccountErrorKind::CodeExpired));  // nothing pending
  EXPECT_TRUE(prompt_.asked().empty());
  ASSERT_TRUE(request_code());
  EXPECT_EQ(account_verify(*state_, prompt_, app_, "settings").error(),
            lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));  // the queue is empty: cancelled
  // Bytes that are not UTF-8 are reported as invalid input, a different error from the one for a
  // malformed code.
  EXPECT_EQ(verify("\xff\xfe").error(), lib::plain_error(lib::ErrorKind::Validation, "error.empty_key"));
  clock_->advance(600);
  EXPECT_EQ(verify("123456").error(), account_error(AccountErrorKind::CodeExpired));
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(EmailSignInTest, ACodeRequestedWhileTheDialogIsOpenWinsOverTheTypedCode) {
  ASSERT_TRUE(request_code());
  HeldPrompt held;
  auto verifying = std::async(std::launch::async, [&] { return account_verify(*state_, held, app_, "settings"); });
  held.wait_open();
  // Sixty seconds end the wait between two codes but not the 600-second life of the first. The
  // CodeExpired below therefore comes from the replacement, not from age.
  clock_->advance(60);
  ASSERT_TRUE(request_code());  // the account lock is free while the dialog is open
  held.answer("123456");
  EXPECT_EQ(verifying.get().error(), account_error(AccountErrorKind::CodeExpired));
  EXPECT_TRUE(service_.requests("/v1/auth/verify").empty());
}

TEST_F(EmailSignInTest, ASessionForAnotherAddressIsRefusedAndNothingIsStored) {
  ASSERT_TRUE(request_code());
  // The code itself is right, but the session names another address than the pending one, so it is
  // dropped and the verification stays pending.
  service_.state().answered_email = "someone.else@example.com";
  EXPECT_EQ(verify("123456").error(), account_error(AccountErrorKind::Response));
  EXPECT_FALSE(stored_session());
  EXPECT_EQ(status()->verificationEmail, "user@example.com");
}

TEST_F(EmailSignInTest, StatusConfirmsTheSignInAndARejectedOneSignsOut) {
  sign_in();
  EXPECT_TRUE(status()->signedIn);
  // A 503 says nothing about the session, so the error is reported and the sign-in kept. The 401
  // further down does: it removes the stored session, and the next status is a plain signed-out
  // one, not an error.
  service_.answer("/v1/me", test::FakeAnswer{.status = 503});
  EXPECT_EQ(status().error(), account_error(AccountErrorKind::Network));
  EXPECT_TRUE(status()->signedIn);
  service_.answer("/v1/me", test::managed_error(401, "UNAUTHORIZED"));
  EXPECT_EQ(status().error(), account_error(AccountErrorKind::Rejected));
  EXPECT_FALSE(status()->signedIn);
  EXPECT_FALSE(stored_session());
}

class SignOutTest : public EmailSignInTest {
 protected:
  // The boolean tells whether the service confirmed the sign-out; with false the user is still
  // signed out locally. A failed deletion gives an error instead and keeps the session.
  Result<bool, lib::AppError> sign_out() { return ipc::account_logout(*state_, app_, database_.repo(), "overlay"); }
  test::TempDatabase database_;
};

TEST_F(SignOutTest, TellsTheServiceClearsTheEntryClosesPracticeAndAnnounces) {
  sign_in();
  platform::WindowSpec practice;
  practice.label = "practice";
  ASSERT_TRUE(app_.memory().windows.create_window(practice));
  EXPECT_EQ(sign_out().value(), true);
  EXPECT_EQ(service_.requests("/v1/auth/logout").at(0).body,
            nlohmann::json({{"accessToken", service_.access_tokens().back()}}).dump());
  EXPECT_FALSE(stored_session());
  EXPECT_EQ(app_.memory().windows.window("practice"), nullptr);
  EXPECT_EQ(app_.events().back().name, "account-changed");
  EXPECT_EQ(app_.events().back().payload, "overlay");
  EXPECT_EQ(credentials_->stored(kDeviceIdService, kDeviceIdUser).has_value(), true);  // the device id stays
}

TEST_F(SignOutTest, UnconfirmedOrSignedOutStillSignsOutLocally) {
  EXPECT_EQ(sign_out().value(), false);  // signed out: nothing sent
  EXPECT_TRUE(service_.requests("/v1/auth/logout").empty());
  sign_in();
  service_.answer("/v1/auth/logout", test::FakeAnswer{.status = 503});
  EXPECT_EQ(sign_out().value(), false);
  EXPECT_FALSE(stored_session());
  // Both calls announce the change, even the first one, when nobody was signed in.
  EXPECT_EQ(app_.events().size(), 2u);
}

TEST_F(SignOutTest, AFailedDeletionOrAnUnreadableConfigurationKeepsTheUserSignedIn) {
  sign_in();
  // While the entry remains in the store the user is still signed in, so the call must report the
  // failure and announce nothing.
  credentials_->fail(platform::MemoryCredentialStore::Operation::Remove, kSessionService, kSessionUser, "locked");
  EXPECT_EQ(sign_out().error(), account_error(AccountErrorKind::Storage));
  EXPECT_TRUE(stored_session());
  EXPECT_TRUE(app_.events().empty());
  // A lone brace is incomplete JSON, so the configuration cannot be parsed. The removal is still
  // set to fail, and getting PreferencesInvalid instead of Storage shows that the configuration is
  // read first.
  database_.exec("INSERT OR REPLACE INTO settings(key, value) VALUES ('assistant_config', '{')");
  EXPECT_EQ(sign_out().error().kind, lib::ErrorKind::PreferencesInvalid);
}

}  // namespace
}  // namespace parlune::account
