/*
 * Drives the readiness and feature checks of the managed service against a fake service that
 * records the requests it receives. A test sets the switches, the sign-in and the consent on that
 * fake, runs a check on the shared account state, then compares both the error and the recorded
 * paths, because stopping early matters as much as the error itself. Cancellation is tried before
 * a request and in the middle of one. The last test goes a step further and uses the engines that
 * a ready account is given.
 */
#include "account/managed/readiness.h"

#include <gtest/gtest.h>

#include <future>

#include "account_fixture.h"

namespace parlune::account {
namespace {

class ReadinessTest : public AccountTest {
 protected:
  // Paths come back in the order the service recorded them, so a test can show which step a check
  // reached and that later steps sent nothing.
  std::vector<std::string> paths() {
    std::vector<std::string> sent;
    for (const auto& request : service_.all_requests()) sent.push_back(request.path);
    return sent;
  }
};

TEST_F(ReadinessTest, ChecksSwitchesSignInAndConsentInOrderAndStopsAtTheFirstFailure) {
  service_.state().capabilities = {{"authEnabled", true}, {"aiEnabled", false}};
  EXPECT_EQ(check_managed_ready(state_).error(),
            lib::detailed_error(lib::ErrorKind::ManagedUnavailable, "error.internal",
                                "Layanan AI langganan belum diaktifkan oleh pengelola."));
  // Nobody is signed in yet either, so this error and the single request show that the switches
  // are judged before the sign-in.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v1/config"}));

  // A missing aiEnabled is not read as "off": the answer counts as faulty and gives Response
  // instead of ManagedUnavailable.
  service_.state().capabilities = {{"authEnabled", true}};
  EXPECT_EQ(check_managed_ready(state_).error(), account_error(AccountErrorKind::Response));

  service_.state().capabilities = {{"authEnabled", true}, {"aiEnabled", true}};
  EXPECT_EQ(check_managed_ready(state_).error(), account_error(AccountErrorKind::SignedOut));
  EXPECT_EQ(paths().back(), "/v1/config");  // no refresh, no consent request

  sign_in();
  // With switches and sign-in in order, consent is the one condition left, so the privacy request
  // has to be the last one sent.
  service_.state().privacy["accepted"] = false;
  EXPECT_EQ(check_managed_ready(state_).error(), account_error(AccountErrorKind::PolicyRequired));
  EXPECT_EQ(paths().back(), "/v1/community/privacy");

  service_.state().privacy["accepted"] = true;
  // Refused sharing does not block the service; acceptance alone decides.
  service_.state().privacy["sharing"] = false;
  auto context = check_managed_ready(state_);
  ASSERT_TRUE(context) << context.error().kind;
  EXPECT_EQ((*context)->user_id, test::kManagedUserId);
  EXPECT_EQ((*context)->account, state_);
  // Kept in a variable because paths() returns a new vector on each call, and both iterators below
  // must belong to the same one.
  const auto all = paths();
  const auto tail = std::vector<std::string>(all.end() - 3, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"/v1/config", "/v1/me", "/v1/community/privacy"}));
}

TEST_F(ReadinessTest, APreCancelledCheckSendsNothing) {
  rt::CancellationToken token;
  token.cancel();
  EXPECT_EQ(check_managed_ready_cancellable(state_, token).error().kind, lib::ErrorKind::Cancelled);
  EXPECT_TRUE(service_.all_requests().empty());
}

TEST_F(ReadinessTest, ACancelledCheckReleasesTheLockWhileItsRequestHangs) {
  sign_in();
  // The answer has no pieces and stays open, so without the cancel the check would have nothing to
  // finish on.
  service_.answer("/v1/config", test::FakeAnswer{.pieces = {}, .end = test::FakeAnswer::End::Hold});
  rt::CancellationToken token;
  // The check blocks, so it needs its own thread. The lambda borrows the token by reference; the
  // future is declared later and its destructor waits for the thread, so the token outlives its
  // use.
  auto checking = std::async(std::launch::async, [&] { return check_managed_ready_cancellable(state_, token); });
  // Cancelling before the request hangs would only repeat the pre-cancelled case.
  service_.scripted().wait_for_held_stream();
  token.cancel();
  EXPECT_EQ(checking.get().error().kind, lib::ErrorKind::Cancelled);
  EXPECT_TRUE(lock_account(*state_));  // the lock is free again
}

TEST_F(ReadinessTest, FeatureChecksTurnSwitchesIntoProviderErrors) {
  sign_in();
  // Built by hand, so no readiness check runs and the requests come from the feature checks alone.
  const ManagedContext context{std::string(test::kManagedUserId), state_};
  EXPECT_TRUE(ensure_managed_vision(context, {}));
  // The new map names neither vision nor research. Here a missing switch means "not supported",
  // and the change shows at once because the check asks the service again.
  service_.state().capabilities = {{"authEnabled", true}, {"aiEnabled", true}};
  EXPECT_EQ(ensure_managed_vision(context, {}).error(),
            ai::ProviderError::bad_response("Model layanan saat ini belum mendukung gambar layar. Hubungi pengelola."));
  EXPECT_EQ(ensure_managed_research(context, {}).error().kind, ai::ProviderError::Kind::BadResponse);
  // An unreachable service keeps the same error kind but gets another message, so the user is told
  // to check the connection and not the model.
  service_.answer("/v1/config", test::FakeAnswer{.status = 503});
  EXPECT_EQ(ensure_managed_vision(context, {}).error(),
            ai::ProviderError::bad_response("Layanan akun belum dapat dihubungi. Periksa akun dan koneksi."));
}

}  // namespace
}  // namespace parlune::account

#include "engines/session_engines.h"

namespace parlune::account {
namespace {

TEST_F(ReadinessTest, ASessionOnTheManagedServiceGetsEnginesThatAnswerAndTranscribe) {
  EXPECT_EQ(engines::prepare_managed_session(state_).error(), account_error(AccountErrorKind::SignedOut));
  sign_in();
  auto managed = engines::prepare_managed_session(state_);
  ASSERT_TRUE(managed) << managed.error().kind;
  auto stream = managed->answers->stream_chat(
      ai::ChatRequest{.instructions = "Jawab.", .messages = {ai::ChatMessage{"user", "Halo"}}}, {});
  std::string text;
  // Two layers: an empty item ends the stream, while an item that is present can still hold an
  // error, so it is checked before its text is read.
  while (auto item = stream.next()) {
    ASSERT_TRUE(*item);
    text += (*item)->text;
  }
  EXPECT_EQ(text, "Halo dunia");
  auto heard = managed->transcription->transcribe(
      ai::TranscriptionRequest{.wav = std::make_shared<const std::vector<std::uint8_t>>(4, 0), .duration_ms = 2500},
      {});
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->text, "Saya siap memulai wawancara.");
}

}  // namespace
}  // namespace parlune::account
