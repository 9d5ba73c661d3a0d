/*
 * Follows a session through acceptance, storing, loading, refreshing and clearing, using a fake
 * service, an in-memory credential store and a clock the tests move by hand. The stored record
 * outlives an AccountState, while the access token and its expiry live only in the state, so
 * replacing state_ stands for a new start of the program. Results are read from the stored text,
 * the error kinds and the number of refresh requests the service saw. The helpers accept and token
 * take the account lock themselves, so a test must not call them while it holds that lock.
 */
#include "account/account_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "account_fixture.h"
#include "records/codec.h"

namespace parlune::account {
namespace {

using Operation = platform::MemoryCredentialStore::Operation;

class AccountSessionTest : public AccountTest {
 protected:
  nlohmann::json good_answer() { return service_.auth_session("user@example.com"); }

  // An answer that does not decode is reported as Response, the same kind the field checks give,
  // so the table need not know which of the two stages refused a row.
  Result<void, lib::AppError> accept(const nlohmann::json& answer) {
    auto held = lock();
    auto decoded = records::from_value<AuthSession>(answer);
    if (!decoded) return unexpected(account_error(AccountErrorKind::Response));
    return accept_auth_session(*held, *decoded);
  }

  // Counted at the service, so the number carries on when a test replaces state_.
  std::size_t refreshes() { return service_.requests("/v1/auth/refresh").size(); }

  // Holds the lock for the whole refresh, which makes callers on several threads take turns.
  Result<std::string, lib::AppError> token() {
    auto held = lock();
    return refresh_access_token(*held);
  }
};

TEST_F(AccountSessionTest, AcceptanceChecksEveryFieldAtItsLimits) {
  using Change = std::function<void(nlohmann::json&)>;
  // Both ends of a range are tried: expires_in from 60 to 86400, and an access token of up to
  // 16384 bytes. The accepted refresh token has only 2000 bytes because one near its own limit of
  // 8192 would no longer fit the stored record.
  const struct {
    const char* name;
    Change change;
    bool accepted;
  } cases[] = {
      {"as sent", [](auto&) {}, true},
      {"expires_in 59", [](auto& a) { a["expires_in"] = 59; }, false},
      {"expires_in 60", [](auto& a) { a["expires_in"] = 60; }, true},
      {"expires_in 86400", [](auto& a) { a["expires_in"] = 86400; }, true},
      {"expires_in 86401", [](auto& a) { a["expires_in"] = 86401; }, false},
      {"access 16384", [](auto& a) { a["access_token"] = std::string(16384, 'a'); }, true},
      {"access 16385", [](auto& a) { a["access_token"] = std::string(16385, 'a'); }, false},
      {"access empty", [](auto& a) { a["access_token"] = ""; }, false},
      {"access with a line break", [](auto& a) { a["access_token"] = "abc\r\nX-Evil: 1"; }, false},
      {"access with a space", [](auto& a) { a["access_token"] = "abc def"; }, false},
      {"access non-ASCII", [](auto& a) { a["access_token"] = "abc\u00e9"; }, false},
      {"refresh 2000", [](auto& a) { a["refresh_token"] = std::string(2000, 'r'); }, true},
      {"refresh 8193", [](auto& a) { a["refresh_token"] = std::string(8193, 'r'); }, false},
      {"refresh empty", [](auto& a) { a["refresh_token"] = ""; }, false},
      {"token_type Bearer", [](auto& a) { a["token_type"] = "Bearer"; }, false},
      {"role anon", [](auto& a) { a["user"]["role"] = "anon"; }, false},
      {"anonymous", [](auto& a) { a["user"]["is_anonymous"] = true; }, false},
      {"unconfirmed", [](auto& a) { a["user"].erase("email_confirmed_at"); }, false},
      {"confirmed null", [](auto& a) { a["user"]["email_confirmed_at"] = nullptr; }, false},
      {"confirmed empty", [](auto& a) { a["user"]["email_confirmed_at"] = ""; }, false},
      {"id in braces", [](auto& a) { a["user"]["id"] = "{6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B}"; }, true},
      {"id urn", [](auto& a) { a["user"]["id"] = "URN:uuid:6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b"; }, true},
      {"id not a uuid", [](auto& a) { a["user"]["id"] = "user-42"; }, false},
  };
  for (const auto& c : cases) {
    // Each row changes one field of a fresh good answer, so a refusal can only come from that
    // field.
    auto answer = good_answer();
    c.change(answer);
    auto accepted = accept(answer);
    EXPECT_EQ(accepted.has_value(), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(accepted.error(), account_error(AccountErrorKind::Response)) << c.name;
    }
  }
  auto answer = good_answer();
  // A bad address keeps its own error kind, which is why it stands outside the table, where each
  // refusal is Response.
  answer["user"]["email"] = "not an address";
  EXPECT_EQ(accept(answer).error(), account_error(AccountErrorKind::Email));
  // 8192 bytes pass the check; the record they make cannot fit the credential.
  answer = good_answer();
  answer["refresh_token"] = std::string(8192, 'r');
  EXPECT_EQ(accept(answer).error(), account_error(AccountErrorKind::Storage));
}

// The id is checked as a UUID but stored as sent, with its braces and capitals. For the picture,
// avatar_url wins over picture, and with neither of them the record holds null.
TEST_F(AccountSessionTest, TheStoredFormKeepsTheIdAsSentAndPicksTheAvatar) {
  const std::string id = "{6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B}";
  const struct {
    nlohmann::json metadata;
    std::string avatar;
  } cases[] = {
      {{{"picture", "https://p/pic"}}, R"("https://p/pic")"},
      {{{"picture", "https://p/pic"}, {"avatar_url", "https://p/avatar"}}, R"("https://p/avatar")"},
      {nlohmann::json::object(), "null"},
  };
  for (const auto& c : cases) {
    auto answer = good_answer();
    answer["user"]["id"] = id;
    answer["user"]["user_metadata"] = c.metadata;
    ASSERT_TRUE(accept(answer));
    // Comparing the whole text fixes the order of the keys and also shows that neither the access
    // token nor its expiry is stored.
    EXPECT_EQ(stored_session().value(), R"({"user_id":")" + id + R"(","origin":")" + service_.origin() +
                                            R"(","refresh_token":")" + answer["refresh_token"].get<std::string>() +
                                            R"(","email":"user@example.com","avatar_url":)" + c.avatar + "}");
  }
}

TEST_F(AccountSessionTest, ARecordOverTheCredentialSizeIsNotWrittenAndThePreviousSessionStays) {
  ASSERT_TRUE(accept(good_answer()));
  const auto before = stored_session();
  auto answer = good_answer();
  answer["refresh_token"] = "";
  // Measures the record with an empty refresh token. Each added 'r' needs no escaping in JSON and
  // so adds exactly one byte, which lets the test hit the limit precisely. The e-mail and avatar
  // here must match those in the service's answer, or the sizes below would be off.
  const auto base = records::to_json_text(StoredSession{.user_id = std::string(test::kManagedUserId),
                                                        .origin = service_.origin(),
                                                        .refresh_token = "",
                                                        .email = "user@example.com",
                                                        .avatar_url = "https://lh3.googleusercontent.com/a/photo"})
                        .size();
  answer["refresh_token"] = std::string(kMaxStoredSessionBytes + 1 - base, 'r');  // 2561 bytes in all
  EXPECT_EQ(accept(answer).error(), account_error(AccountErrorKind::Storage));
  // The size is checked before the write, so a refused record leaves the earlier one in the store
  // untouched.
  EXPECT_EQ(stored_session(), before);
  answer["refresh_token"] = std::string(kMaxStoredSessionBytes - base, 'r');
  EXPECT_TRUE(accept(answer));
  EXPECT_EQ(stored_session()->size(), kMaxStoredSessionBytes);
}

// The token lives for 3600 seconds. After 3539 seconds 61 remain and it is reused; one second
// later exactly 60 remain and it is refreshed.
TEST_F(AccountSessionTest, TheTokenIsReusedUntilSixtySecondsBeforeItExpires) {
  sign_in();
  const auto first = token().value();
  EXPECT_EQ(refreshes(), 0u);
  clock_->advance(3600 - 61);
  EXPECT_EQ(token().value(), first);
  EXPECT_EQ(refreshes(), 0u);
  clock_->advance(1);
  const auto second = token().value();
  EXPECT_NE(second, first);
  EXPECT_EQ(refreshes(), 1u);
}

// A loaded record brings no access token, so the first caller has to refresh. The second waits for
// the lock and then finds the new token, which is why the service sees a single request.
TEST_F(AccountSessionTest, ANewRunRefreshesFirstAndTwoStaleCallersMakeOneRefresh) {
  sign_in();
  state_ = make_state();  // the next start of the program
  std::vector<std::string> tokens(2);
  {
    // Each thread writes its own element, and the jthreads join at the end of this block, before
    // the results are read. value_or keeps a failed refresh from throwing out of the thread, which
    // would end the program.
    std::jthread a([&] { tokens[0] = token().value_or("failed"); });
    std::jthread b([&] { tokens[1] = token().value_or("failed"); });
  }
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(tokens[0], tokens[1]);
  // Two failed calls would also give equal strings, so the token is compared with the last one the
  // service issued.
  EXPECT_EQ(tokens[0], service_.access_tokens().back());
}

// A 503 says nothing about the session, so the record stays and a later call can try again. A
// rejected refresh token is final: the record is removed, and the next call returns SignedOut
// without asking the service.
TEST_F(AccountSessionTest, ARefusedRefreshSignsOutAndAFailedOneKeepsTheSession) {
  sign_in();
  clock_->advance(3600);
  service_.answer("/v1/auth/refresh", test::FakeAnswer{.status = 503});
  EXPECT_EQ(token().error(), account_error(AccountErrorKind::Network));
  EXPECT_TRUE(stored_session());
  service_.answer("/v1/auth/refresh", test::managed_error(401, "AUTH_REJECTED"));
  EXPECT_EQ(token().error(), account_error(AccountErrorKind::Rejected));
  EXPECT_FALSE(stored_session());
  const auto sent = service_.all_requests().size();
  EXPECT_EQ(token().error(), account_error(AccountErrorKind::SignedOut));
  EXPECT_EQ(service_.all_requests().size(), sent);
}

TEST_F(AccountSessionTest, StoredRecordsOfAnotherOriginOrWithoutIdAndReadsOncePerRun) {
  credentials_->write(kSessionService, kSessionUser,
                      R"({"origin":"https://elsewhere.example","refresh_token":"r","email":"a@b.co"})");
  {
    // The guard has to be released before state_ is replaced below, since it belongs to the old
    // state.
    auto held = lock();
    ASSERT_TRUE(load_stored_session(*held));
    // A record of another origin is no error: loading succeeds and leaves no session, so its
    // refresh token is not used with this service.
    EXPECT_FALSE(held->session);
  }
  EXPECT_TRUE(stored_session());  // left in place for the next sign-in to overwrite

  state_ = make_state();
  credentials_->write(kSessionService, kSessionUser,
                      R"({"origin":")" + service_.origin() + R"(","refresh_token":"r","email":"a@b.co","x":1})");
  auto held = lock();
  ASSERT_TRUE(load_stored_session(*held));
  ASSERT_TRUE(held->session);
  // A record without user_id still loads, with an empty id, and its unknown key x is ignored. An
  // expiry of 0 makes the token count as expired, so its first use refreshes.
  EXPECT_EQ(held->session->stored.user_id, "");
  EXPECT_EQ(held->session->expires_at, 0);
  // Makes a second read fail, so that the success of the next load proves the store was not asked.
  credentials_->fail(Operation::Read, kSessionService, kSessionUser, "locked");
  EXPECT_TRUE(load_stored_session(*held));  // not read again
}

TEST_F(AccountSessionTest, UnreadableRecordsAndStoreFailuresAreStorageAndReadAgainLater) {
  credentials_->write(kSessionService, kSessionUser, "\xff\xfe");
  auto held = lock();
  EXPECT_EQ(load_stored_session(*held).error(), account_error(AccountErrorKind::Storage));
  credentials_->write(kSessionService, kSessionUser, R"({"origin":1})");
  // The second load meets the new record, not a remembered failure. session_loaded stays false
  // after both, so a store that was locked for a moment can be read again later.
  EXPECT_EQ(load_stored_session(*held).error(), account_error(AccountErrorKind::Storage));
  EXPECT_TRUE(stored_session());
  EXPECT_FALSE(held->session_loaded);
  credentials_->fail(Operation::Remove, kSessionService, kSessionUser, "locked");
  EXPECT_EQ(clear_stored_session(*held).error(), account_error(AccountErrorKind::Storage));
  credentials_->stop_failing(Operation::Remove, kSessionService, kSessionUser);
  EXPECT_TRUE(clear_stored_session(*held));
  EXPECT_TRUE(clear_stored_session(*held));  // no entry: cleared already
  // Clearing settles the question as well: the state now knows that there is no session, although
  // no load has succeeded.
  EXPECT_TRUE(held->session_loaded);
}

}  // namespace
}  // namespace parlune::account
