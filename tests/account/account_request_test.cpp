/*
 * Checks how a configured origin is read, how e-mail addresses are validated and how
 * account_request talks to the service. The first two tests call plain functions, while the
 * request tests run against a fake service that records what it receives. A request test sets the
 * answer for a path, takes the account lock, passes the locked state to account_request, and then
 * compares the result or the recorded requests. Expected failures are compared by error kind, so
 * these tests fix which check wins when several could apply.
 */
#include "account/account_request.h"

#include <gtest/gtest.h>

#include "account/email_address.h"
#include "account/service_config.h"
#include "account_fixture.h"

namespace parlune::account {
namespace {

using test::FakeAnswer;

// The two quotes count towards the total, so a total of 128000 gives 127998 letters and a JSON
// text of exactly 128000 bytes. The total must be at least 2, because the subtraction is unsigned
// and would wrap round.
std::string json_string_of_bytes(std::size_t total) { return "\"" + std::string(total - 2, 'a') + "\""; }

FakeAnswer body_answer(int status, std::string body, std::string content_type = "application/json") {
  FakeAnswer answer{.status = status, .content_type = std::move(content_type)};
  if (!body.empty()) answer.pieces.push_back(std::move(body));  // an empty piece would end the chunked body early
  return answer;
}

// Folds success and failure into one word, so that a table row can state either outcome as a plain
// string.
std::string kind_or_ok(const Result<nlohmann::json, lib::AppError>& result) {
  return result ? "ok" : std::string(lib::kind_word(result.error().kind));
}

TEST(ServiceConfig, OriginsAreCanonicalAndAnythingButABareHttpsAddressIsRefused) {
  const struct {
    std::string text;
    std::optional<std::string> origin;  // nothing: no service
    // Separates a text that is refused with an error from a valid one that names no service, which
    // succeeds with an empty optional.
    bool refused = false;
  } cases[] = {
      {R"({"apiOrigin":null})", std::nullopt},
      {R"({"other":1})", std::nullopt},
      {R"({"apiOrigin":"https://api.example.com"})", "https://api.example.com"},
      {R"({"apiOrigin":"https://API.example.com:443/"})", "https://api.example.com"},
      {R"({"apiOrigin":"https://api.example.com:8443"})", "https://api.example.com:8443"},
      {R"({"apiOrigin":"http://api.example.com"})", std::nullopt, true},
      {R"({"apiOrigin":"https://api.example.com/api"})", std::nullopt, true},
      {R"({"apiOrigin":"https://api.example.com/?a=1"})", std::nullopt, true},
      {R"({"apiOrigin":"https://api.example.com/#top"})", std::nullopt, true},
      {R"({"apiOrigin":"https://me@api.example.com"})", std::nullopt, true},
      {R"({"apiOrigin":"https://api.example.com","apiOrigin":null})", std::nullopt, true},
      {R"({"apiOrigin":7})", std::nullopt, true},
      {"not json", std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto origin = read_service_origin(c.text);
    if (c.refused) {
      ASSERT_FALSE(origin) << c.text;
      EXPECT_EQ(origin.error(), account_error(AccountErrorKind::Configuration)) << c.text;
    } else {
      ASSERT_TRUE(origin) << c.text;
      EXPECT_EQ(*origin, c.origin) << c.text;
    }
  }
  EXPECT_EQ(read_service_origin(builtin_service_config()).value(), "https://api.parlune.app");
}

TEST(EmailAddress, TrimsKeepsCaseAndRefusesMalformedAddresses) {
  // The trailing U+3000 is a wide space outside ASCII, so trimming has to work on Unicode white
  // space and not on single bytes.
  EXPECT_EQ(validate_email("  Rina.Putri@Example.co.id\u3000").value(), "Rina.Putri@Example.co.id");
  const std::string longest = std::string(64, 'a') + "@" + std::string(185, 'b') + ".com";  // 254 bytes
  EXPECT_TRUE(validate_email(longest));
  // The longest address plus "m" is 255 bytes, one over the limit. U+0085 takes two bytes in
  // UTF-8, so a check that knows only the ASCII control characters would let it through.
  for (const std::string& bad : std::vector<std::string>{
           "user@example", "@example.com", "user@", "us er@example.com", "user@ex@ample.com", "user\x01@example.com",
           "user\u0085x@example.com", "userexample.com", longest + "m", ""}) {
    EXPECT_EQ(validate_email(bad).error(), account_error(AccountErrorKind::Email)) << bad;
  }
}

class AccountRequestTest : public AccountTest {};

// The method follows from the body: a call with one is sent as POST, a call without one as GET.
TEST_F(AccountRequestTest, SendsThePolicyBearerAndDeviceHeadersAndCompactSortedJson) {
  auto held = lock();
  auto result = account_request<nlohmann::json>(*held, "/v1/auth/email",
                                                nlohmann::json{{"email", "a@b.co"}, {"createAccount", true}}, "tok");
  ASSERT_TRUE(result) << result.error().kind;
  const auto sent = service_.requests("/v1/auth/email").at(0);
  EXPECT_EQ(sent.method, "POST");
  // nlohmann::json keeps object keys in sorted order, so createAccount comes out first although
  // email was given first. The comparison is on the exact text, so added white space would fail it
  // too.
  EXPECT_EQ(sent.body, R"({"createAccount":true,"email":"a@b.co"})");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("X-Parlune-Policy"), "2026-11-03");
  EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
  // The header must carry the identifier that the credential store holds, so that later runs can
  // present the same one.
  EXPECT_EQ(sent.header("X-Device-Id"), credentials_->stored(kDeviceIdService, kDeviceIdUser).value());

  // With neither body nor token, the Authorization and Content-Type headers are left out
  // altogether, not sent empty.
  ASSERT_TRUE(account_request<nlohmann::json>(*held, "/v1/config"));
  const auto get = service_.requests("/v1/config").at(0);
  EXPECT_EQ(get.method, "GET");
  EXPECT_FALSE(get.headers.contains("Authorization"));
  EXPECT_FALSE(get.headers.contains("Content-Type"));
}

// The rows fix the order of the checks. Size comes first: 128000 bytes pass and 128001 do not,
// with 512000 for the exact path "/v1/tutorials" only, so a trailing slash falls back to the
// smaller limit. Then a listed error code beats the status: 401 with SUPPORT_LIMIT is
// SupportLimit, not Rejected. With an unlisted or unreadable code the status decides: 401 is
// Rejected, 429 is RateLimited, and 302 and 500 are Network. An empty 200 is a Response error, as
// it holds no JSON.
TEST_F(AccountRequestTest, StatusCodeAndSizeTableAtTheExactBytes) {
  const struct {
    std::string path;
    FakeAnswer answer;
    std::string expected;
  } cases[] = {
      {"/v1/me", body_answer(200, json_string_of_bytes(128000)), "ok"},
      {"/v1/me", body_answer(200, json_string_of_bytes(128001)), "Response"},
      {"/v1/tutorials", body_answer(200, json_string_of_bytes(512000)), "ok"},
      {"/v1/tutorials", body_answer(200, json_string_of_bytes(512001)), "Response"},
      {"/v1/tutorials/", body_answer(200, json_string_of_bytes(128001)), "Response"},
      {"/v1/me", body_answer(500, json_string_of_bytes(128001)), "Response"},  // the limit comes before the status
      {"/v1/me", test::managed_error(401, "SUPPORT_LIMIT"), "SupportLimit"},
      {"/v1/me", test::managed_error(404, "NOT_FOUND"), "SupportMissing"},
      {"/v1/me", test::managed_error(403, "ACCOUNT_BLOCKED"), "Blocked"},
      {"/v1/me", test::managed_error(400, "POLICY_REQUIRED"), "PolicyRequired"},
      {"/v1/me", test::managed_error(500, "not_a_listed_code"), "Network"},
      {"/v1/me", body_answer(500, R"({"error":42})"), "Network"},
      {"/v1/me", body_answer(429, R"({"error":42})"), "RateLimited"},
      {"/v1/me", body_answer(401, R"({"error":42})"), "Rejected"},
      {"/v1/me", body_answer(500, "<html>down</html>", "text/html"), "Network"},
      {"/v1/me", body_answer(500, ""), "Network"},
      {"/v1/me", body_answer(302, ""), "Network"},
      {"/v1/me", body_answer(200, ""), "Response"},
  };
  auto held = lock();
  for (const auto& c : cases) {
    service_.answer(c.path == "/v1/tutorials/" ? "/v1/tutorials/" : c.path, c.answer);
    // An empty body leaves the answer without pieces, so the message must test for that before it
    // reads the first one. The cut at 40 characters keeps bodies of up to 512001 bytes out of the
    // test log.
    EXPECT_EQ(kind_or_ok(account_request<nlohmann::json>(*held, c.path)), c.expected)
        << c.path << " " << c.answer.status << " " << (c.answer.pieces.empty() ? "" : c.answer.pieces[0].substr(0, 40));
  }
}

// On status 200 an "error" member has no meaning of its own: the body is decoded as an
// AuthSession, lacks its fields and ends as Response, not as the SupportMissing that NOT_FOUND
// gives with a failing status.
TEST_F(AccountRequestTest, ASuccessBodyIsDecodedAsTheRecordAskedFor) {
  auto held = lock();
  service_.answer("/v1/auth/refresh", body_answer(200, R"({"error":"NOT_FOUND"})"));
  auto session = account_request<AuthSession>(*held, "/v1/auth/refresh", nlohmann::json::object());
  EXPECT_EQ(session.error(), account_error(AccountErrorKind::Response));
}

TEST_F(AccountRequestTest, ARedirectIsNotFollowed) {
  test::HttpPeer elsewhere(test::HttpPeer::Scheme::Https);
  // This peer answers GET on any path with valid JSON, so a redirect that was followed would
  // succeed and be recorded here, and both checks below would fail.
  elsewhere.get(".*", [](const test::PeerRequest&, httplib::Response& response) {
    response.set_content("{}", "application/json");
  });
  service_.answer("/v1/me", FakeAnswer{.status = 302, .headers = {{"Location", elsewhere.url("/v1/me")}}});
  auto held = lock();
  EXPECT_EQ(account_request<nlohmann::json>(*held, "/v1/me").error(), account_error(AccountErrorKind::Network));
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(AccountRequestTest, ASilentServiceEndsAtTheTotalLimit) {
  // The state is replaced before the lock is taken, so the request runs under the 300 millisecond
  // limit and not the fixture's own.
  state_ = make_state(AccountLimits{.total = std::chrono::milliseconds(300)});
  service_.answer("/v1/me", FakeAnswer{.pieces = {}, .end = FakeAnswer::End::Hold});
  auto held = lock();
  EXPECT_EQ(account_request<nlohmann::json>(*held, "/v1/me").error(), account_error(AccountErrorKind::Network));
}

TEST_F(AccountRequestTest, NothingIsSentWithoutAServiceOrADeviceIdentifier) {
  auto none = std::make_shared<AccountState>(
      AccountSettings{.config_text = service_config_text(std::nullopt), .credentials = credentials_, .clock = clock_});
  {
    // lock_account returns a Result around the guard, hence the double dereference below.
    auto held = lock_account(*none);
    ASSERT_TRUE(held);
    EXPECT_EQ(account_request<nlohmann::json>(**held, "/v1/me").error(),
              account_error(AccountErrorKind::NotConfigured));
  }
  // The identifier goes out as a header, so when it cannot be read the request stops with Storage
  // before anything is sent.
  credentials_->fail(platform::MemoryCredentialStore::Operation::Read, kDeviceIdService, kDeviceIdUser, "locked");
  auto held = lock();
  EXPECT_EQ(account_request<nlohmann::json>(*held, "/v1/me").error(), account_error(AccountErrorKind::Storage));
  EXPECT_TRUE(service_.all_requests().empty());
}

TEST_F(AccountRequestTest, AFailedBuildIsTriedAgainByTheNextLock) {
  auto broken = std::make_shared<AccountState>(
      AccountSettings{.config_text = R"({"apiOrigin":"http://x"})", .credentials = credentials_, .clock = clock_});
  EXPECT_EQ(lock_account(*broken).error(), account_error(AccountErrorKind::Configuration));
  // The second call must report the same error again and not hand out a guard over a state that
  // was never built.
  EXPECT_EQ(lock_account(*broken).error(), account_error(AccountErrorKind::Configuration));
}

}  // namespace
}  // namespace parlune::account
