/*
 * Runs Google sign-in with a fake browser that plays the programs connecting to the local callback
 * address. account_google gets a provider address from the service, opens it in the browser, waits
 * on a loopback port for the redirect with this attempt's state, and then trades the code and
 * verifier for a session. A script entry is one connection, in which {state} stands for the
 * attempt's real state. The tests vary these connections, the time limits and the service's
 * answers.
 */
#include "account/google/google_sign_in.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "account_fixture.h"
#include "support/fake_browser.h"
#include "support/test_app.h"

namespace parlune::account {
namespace {

using test::BrowserRequest;
using test::callback_request;

class GoogleSignInTest : public AccountTest {
 protected:
  void SetUp() override {
    // Short limits keep the tests quick: five seconds for the whole wait, 300 milliseconds to read
    // or write one connection.
    state_ = make_state(AccountLimits{.google_wait = std::chrono::seconds(5),
                                      .callback_read = std::chrono::milliseconds(300),
                                      .callback_write = std::chrono::milliseconds(300)});
  }
  Result<AccountStatus, lib::AppError> sign_in_with(std::vector<BrowserRequest> script) {
    // The script has to be in place first, because account_google returns only when the attempt
    // has ended.
    browser_.script(std::move(script));
    return account_google(*state_, browser_, app_, "settings");
  }
  std::vector<test::PeerRequest> exchanges() { return service_.requests("/v1/auth/google-exchange"); }

  test::FakeBrowser browser_;
  testing::TestApp app_;
};

TEST_F(GoogleSignInTest, ARightRedirectIsExchangedWithTheVerifierAndSignsIn) {
  auto signed_in = sign_in_with({{callback_request("state={state}&code=abc")}});
  ASSERT_TRUE(signed_in) << signed_in.error().kind;
  EXPECT_EQ(signed_in->email, "google.user@example.com");
  const auto start = nlohmann::json::parse(service_.requests("/v1/auth/google-start").at(0).body);
  const auto exchange = nlohmann::json::parse(exchanges().at(0).body);
  EXPECT_EQ(exchange["code"], "abc");
  const std::string verifier = exchange["verifier"];
  EXPECT_TRUE(std::regex_match(verifier, std::regex("[0-9a-f]{64}")));
  // The challenge sent at the start must derive from the verifier sent at the exchange. With PKCE
  // the service makes the same comparison before it accepts the code.
  EXPECT_EQ(start["challenge"], pkce_challenge(verifier));
  // The code is spent once: it goes on a connection of its own, never on a kept
  // one whose close could have it sent twice.
  EXPECT_NE(exchanges().at(0).remote_port, service_.requests("/v1/auth/google-start").at(0).remote_port);
  // The port may be any number, and the state travels inside the redirect address so that it comes
  // back together with the code.
  EXPECT_TRUE(std::regex_match(std::string(start["redirectUri"]),
                               std::regex(R"(http://127\.0\.0\.1:\d+/auth/callback\?state=[0-9a-f-]{36})")));
  EXPECT_EQ(browser_.replies().at(0), google_callback_reply());
  // Pins the length in bytes, so a change to the reply has to be made here as well.
  EXPECT_EQ(google_callback_reply().size(), 167u);
  EXPECT_EQ(app_.events().at(0).name, "account-changed");
  EXPECT_TRUE(stored_session());
}

TEST_F(GoogleSignInTest, RequestsThatAreNotThisAttemptsRedirectGetTheReplyAndTheWaitGoesOn) {
  // 2048 bytes is the longest code accepted. The "2049-byte code" case appends one c and is passed
  // over, then the same code without it succeeds.
  const std::string longest(2048, 'c');
  // Apart from the split and escaped cases, an unusable connection comes before a good one, and
  // the attempt must outlive it. A repeated state or code is ambiguous, so such a request is not
  // the redirect. In the escaped case %2F becomes a slash and the plus a space, so a%2Fb+c is
  // exchanged as "a/b c".
  const struct {
    const char* name;
    std::vector<BrowserRequest> script;
    std::string code;
  } cases[] = {
      {"favicon first", {{callback_request("", "/favicon.ico")}, {callback_request("state={state}&code=abc")}}, "abc"},
      {"wrong state",
       {{callback_request("state=other&code=bad")}, {callback_request("state={state}&code=abc")}},
       "abc"},
      {"state twice",
       {{callback_request("state={state}&state={state}&code=bad")}, {callback_request("state={state}&code=abc")}},
       "abc"},
      {"two codes",
       {{callback_request("state={state}&code=a&code=b")}, {callback_request("state={state}&code=abc")}},
       "abc"},
      {"2049-byte code",
       {{callback_request("state={state}&code=" + longest + "c")}, {callback_request("state={state}&code=" + longest)}},
       longest},
      {"not GET",
       {{"POST /auth/callback?state={state}&code=bad HTTP/1.1\r\n\r\n"}, {callback_request("state={state}&code=abc")}},
       "abc"},
      {"silent first", {{""}, {callback_request("state={state}&code=abc")}}, "abc"},
      {"split writes", {{callback_request("state={state}&code=abc"), true}}, "abc"},
      {"escaped code", {{callback_request("state={state}&code=a%2Fb+c")}}, "a/b c"},
      {"not UTF-8 first",
       {{"GET /auth/callback?state={state}&code=\xff HTTP/1.1\r\n\r\n"}, {callback_request("state={state}&code=abc")}},
       "abc"},
      {"reset first", {{.text = "GET /auth/cal", .reset = true}, {callback_request("state={state}&code=abc")}}, "abc"},
  };
  for (const auto& c : cases) {
    auto signed_in = sign_in_with(c.script);
    ASSERT_TRUE(signed_in) << c.name << ": " << signed_in.error().kind;
    EXPECT_EQ(nlohmann::json::parse(exchanges().back().body)["code"], c.code) << c.name;
    // Good and bad requests get the same reply, so a local program cannot tell from it whether its
    // state was right.
    for (const auto& reply : browser_.replies()) EXPECT_EQ(reply, google_callback_reply()) << c.name;
    // Signs out locally, or the next case would end with AlreadySignedIn. The lock is released at
    // the end of the turn, before the next sign-in starts.
    auto held = lock();
    ASSERT_TRUE(clear_stored_session(*held));
  }
}

TEST_F(GoogleSignInTest, TargetsThatDoNotParseAreNotTheRedirect) {
  // Any local program may send these; none may end the attempt.
  using namespace std::string_literals;
  // Control bytes in the path, the state or the code. The literal with \x02 is split because the
  // escape would otherwise take in the hex digits b and c, and the one with \0 needs the s suffix,
  // or the string would end at that byte.
  const std::string targets[] = {
      "/\x01",
      "/auth/callback?state={state}&code=a\x02"
      "bc",
      "/auth/callback\x7f?state={state}&code=abc",
      "/auth/callback?state={state}\x1b&code=abc",
      "/auth/callback?state={state}&code=abc\x08",
      "/auth/callback?state={state}&code=a\0bc"s,
      "/\x1f/auth/callback?state={state}&code=abc",
  };
  std::vector<BrowserRequest> script;
  for (const auto& target : targets) script.push_back({"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
  script.push_back({callback_request("state={state}&code=abc")});
  auto signed_in = sign_in_with(script);
  ASSERT_TRUE(signed_in) << signed_in.error().kind;
  EXPECT_EQ(nlohmann::json::parse(exchanges().back().body)["code"], "abc");
  const auto replies = browser_.replies();
  // Seven bad targets and the good one make eight connections, and all of them were answered.
  EXPECT_EQ(replies.size(), script.size());
  for (const auto& reply : replies) EXPECT_EQ(reply, google_callback_reply());
}

TEST_F(GoogleSignInTest, SilentConnectionsDoNotHoldUpTheRedirect) {
  // Each silent one alone would take its read window; one after the other, the
  // forty would outlast the whole wait.
  state_ = make_state(AccountLimits{.google_wait = std::chrono::seconds(5),
                                    .callback_read = std::chrono::seconds(1),
                                    .callback_write = std::chrono::milliseconds(300)});
  // Forty times one second against a five-second wait: this passes only when connections are
  // served side by side. An entry with hold sends nothing and stays open.
  std::vector<BrowserRequest> script(40, BrowserRequest{.text = "", .hold = true});
  script.push_back({callback_request("state={state}&code=abc")});
  auto signed_in = sign_in_with(script);
  ASSERT_TRUE(signed_in) << signed_in.error().kind;
  EXPECT_EQ(nlohmann::json::parse(exchanges().back().body)["code"], "abc");
}

TEST_F(GoogleSignInTest, FailuresOfTheAttempt) {
  // With the right state, an error parameter ends the attempt even though a code stands beside it,
  // and nothing is exchanged.
  EXPECT_EQ(sign_in_with({{callback_request("state={state}&error=access_denied&code=abc")}}).error(),
            account_error(AccountErrorKind::GoogleCancelled));
  // With an empty script no redirect ever comes, so the 300 milliseconds run out.
  state_ = make_state(AccountLimits{.google_wait = std::chrono::milliseconds(300)});
  EXPECT_EQ(sign_in_with({}).error(), account_error(AccountErrorKind::GoogleTimeout));
  browser_.fail_with("no browser");
  EXPECT_EQ(sign_in_with({}).error(), account_error(AccountErrorKind::Browser));
  EXPECT_TRUE(exchanges().empty());
  EXPECT_FALSE(stored_session());
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(GoogleSignInTest, AnAddressOffTheProviderIsRefusedBeforeAnyBrowserOpens) {
  // Wrong scheme, foreign host, wrong path, a user name before the host, and the right host as the
  // mere beginning of a longer one. The last would pass a check that only compares how the address
  // starts up to the host.
  for (const std::string url : {"http://p.auth.parlune.app/auth/v1/authorize", "https://evil.example/auth/v1/authorize",
                                "https://p.auth.parlune.app/other", "https://me@p.auth.parlune.app/auth/v1/authorize",
                                "https://p.auth.parlune.app.evil.example/auth/v1/authorize"}) {
    service_.answer("/v1/auth/google-start", test::json_answer({{"url", url}}));
    EXPECT_EQ(sign_in_with({}).error(), account_error(AccountErrorKind::Google)) << url;
  }
  EXPECT_TRUE(browser_.opened().empty());
  sign_in();
  // Taken after the requests that sign_in makes itself. An unchanged count shows that the refusal
  // comes before the service is contacted.
  const auto sent = service_.all_requests().size();
  EXPECT_EQ(sign_in_with({}).error(), account_error(AccountErrorKind::AlreadySignedIn));
  EXPECT_EQ(service_.all_requests().size(), sent);
}

TEST_F(GoogleSignInTest, CancelAndASecondAttemptEndTheWaitingOne) {
  auto waiting = std::async(std::launch::async, [&] { return account_google(*state_, browser_, app_, "settings"); });
  // The cancel must not come too early: with nothing waiting it succeeds without ending anything.
  // Hence the wait for the start request and then for the opened browser.
  ASSERT_TRUE(service_.scripted().peer().wait_for_requests(1));
  while (browser_.opened().empty()) std::this_thread::yield();
  ASSERT_TRUE(account_google_cancel(*state_));
  EXPECT_EQ(waiting.get().error(), account_error(AccountErrorKind::GoogleCancelled));
  EXPECT_TRUE(account_google_cancel(*state_));  // nothing waits: fine

  auto first = std::async(std::launch::async, [&] { return account_google(*state_, browser_, app_, "settings"); });
  while (browser_.opened().size() < 2) std::this_thread::yield();
  test::FakeBrowser second_browser;
  // A browser of its own makes sure that this redirect carries the second attempt's state. The
  // first attempt gets no connection at all, so only the start of the second can end it.
  second_browser.script({{callback_request("state={state}&code=abc")}});
  auto second = account_google(*state_, second_browser, app_, "settings");
  EXPECT_EQ(first.get().error(), account_error(AccountErrorKind::GoogleCancelled));
  EXPECT_TRUE(second);
}

}  // namespace
}  // namespace parlune::account
