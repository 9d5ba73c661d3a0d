// The support commands against the fake service: checks before any request,
// the ids as typed in the path, the bearer alone, the reply limit at the exact
// byte, and the service's codes.
#include "account/support/support_tickets.h"

#include <gtest/gtest.h>

#include "account/account_fixture.h"

namespace parlune::account {
namespace {

constexpr const char* kRequestId = "5a1d3c2e-7b8f-4e6d-9c0a-1b2c3d4e5f60";
constexpr const char* kTicketId = "9f8e7d6c-5b4a-4321-8fed-cba987654321";

// The revision of 3 and the two time texts are plain filler; what matters is that the full set of
// fields is there, since the reader refuses an empty ticket object.
nlohmann::json ticket_json(std::string_view id = kTicketId) {
  return {
      {"id", id},          {"number", "CS-1"},  {"subject", "Login"}, {"category", "account"}, {"status", "waiting"},
      {"createdAt", "t0"}, {"updatedAt", "t1"}, {"unread", 0},        {"revision", 3}};
}

nlohmann::json detail_json() { return {{"ticket", ticket_json()}, {"messages", nlohmann::json::array()}}; }

// Passes the length and id checks, so a test that sends it fails only for the reason that test
// sets up.
SupportCreate create_input() {
  return SupportCreate{kRequestId, "Tidak bisa masuk", "account", "Halo, saya tidak bisa masuk.", "rina@example.com",
                       true};
}

class SupportTickets : public AccountTest {
 protected:
  std::size_t support_requests() {
    std::size_t count = 0;
    // Signing in may leave requests of its own in the log, so the path prefix picks out those of
    // the support commands.
    for (const auto& request : service_.all_requests()) count += request.path.starts_with("/v1/support/") ? 1 : 0;
    return count;
  }
};

TEST_F(SupportTickets, AFullConversationAgainstTheService) {
  sign_in();
  auto created = support_create(*state_, create_input());
  ASSERT_TRUE(created) << created.error().kind;
  EXPECT_EQ(created->ticket.subject, "Tidak bisa masuk");
  EXPECT_EQ(created->ticket.queuePosition, 2u);
  // A repeated submission is the same ticket.
  EXPECT_EQ(support_create(*state_, create_input())->ticket.id, created->ticket.id);
  // The service names the ticket, and the steps below all use this id.
  const auto id = created->ticket.id;

  service_.admin_reply(id, "Sudah kami cek.");
  auto list = support_list(*state_);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  // The list has to be read before the detail: opening the detail marks the admin's reply as read,
  // which is why the second list shows 0.
  EXPECT_EQ((*list)[0].unread, 1u);
  auto detail = support_detail(*state_, id);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->messages.back().author, "admin");
  EXPECT_EQ(support_list(*state_)->front().unread, 0u);

  // A request id of its own, because the creation has already used kRequestId and a repeated id
  // there gives back the earlier ticket.
  auto replied = support_reply(*state_, id, "6b2e4d3f-8c9a-4f7e-0d1b-2c3d4e5f6071", "  terima kasih  ");
  ASSERT_TRUE(replied);
  EXPECT_EQ(replied->messages.back().body, "  terima kasih  ");  // sent untrimmed
  // One below the current revision, as a client would hold that missed the last change. The
  // refused cancel must leave the ticket open, or the cancel with the current revision right after
  // it would fail.
  const auto stale = replied->ticket.revision - 1;
  EXPECT_TRUE(is_account_error(support_cancel(*state_, id, stale).error(), AccountErrorKind::SupportChanged));
  auto cancelled = support_cancel(*state_, id, replied->ticket.revision);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->ticket.status, "cancelled");
  EXPECT_EQ(cancelled->messages.back().event, "cancelled");
  // A cancelled ticket takes no more replies, and that has an error kind of its own, apart from a
  // ticket that does not exist.
  EXPECT_TRUE(
      is_account_error(support_reply(*state_, id, kRequestId, "lagi").error(), AccountErrorKind::SupportClosed));
  // A well-formed UUID, so it passes the local id check and the answer comes from the service.
  EXPECT_TRUE(is_account_error(support_detail(*state_, "00000000-0000-4000-8000-000000000000").error(),
                               AccountErrorKind::SupportMissing));

  // Goes through the whole log, so the refused cancel, the late reply and the unknown ticket are
  // held to the same header rules as the calls that worked.
  for (const auto& request : service_.all_requests()) {
    if (!request.path.starts_with("/v1/support/")) continue;
    EXPECT_TRUE(request.header("Authorization").starts_with("Bearer ")) << request.path;
    EXPECT_EQ(request.header("X-Parlune-Policy"), "") << request.path;
    EXPECT_EQ(request.header("X-Device-Id"), "") << request.path;
  }
  // The list calls share this path, but the first request to it is the creation, so front() is the
  // body to look at. Its keys must be these six and no more.
  const auto posted = service_.requests("/v1/support/tickets");
  EXPECT_EQ(test::body_keys(posted.front()),
            (std::vector<std::string>{"body", "category", "contact", "contactConsent", "requestId", "subject"}));
}

TEST_F(SupportTickets, IdsAreCheckedAndGoIntoThePathAsTyped) {
  sign_in();
  // Four ways of writing a UUID are accepted: upper case, without hyphens, in braces and as a URN.
  // They are not brought to one form; only characters that need it are escaped, so braces become
  // %7B and %7D while the URN's colons stay. Two of the refused ids, those ending in ? and %2, are
  // 36 characters long like a hyphenated UUID, so a check of the length alone would let them
  // through.
  const struct {
    std::string id;
    std::optional<std::string> target;  // none: refused before any request
  } cases[] = {
      {"9F8E7D6C-5B4A-4321-8FED-CBA987654321", "/v1/support/tickets/9F8E7D6C-5B4A-4321-8FED-CBA987654321"},
      {"9f8e7d6c5b4a43218fedcba987654321", "/v1/support/tickets/9f8e7d6c5b4a43218fedcba987654321"},
      {"{9f8e7d6c-5b4a-4321-8fed-cba987654321}", "/v1/support/tickets/%7B9f8e7d6c-5b4a-4321-8fed-cba987654321%7D"},
      {"urn:uuid:9f8e7d6c-5b4a-4321-8fed-cba987654321",
       "/v1/support/tickets/urn:uuid:9f8e7d6c-5b4a-4321-8fed-cba987654321"},
      {"9f8e7d6c-5b4a-4321-8fed-cba98765432", std::nullopt},
      {"../9f8e7d6c-5b4a-4321-8fed-cba98765", std::nullopt},
      {"9f8e7d6c-5b4a-4321-8fed-cba987654321/cancel", std::nullopt},
      {"9f8e7d6c-5b4a-4321-8fed-cba98765432?", std::nullopt},
      {"9f8e7d6c-5b4a-4321-8fed-cba9876543%2", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The fake is given the id unescaped, while the target compared below is the escaped form that
    // was sent. Refused ids get an answer too, so a request that slipped out would be answered and
    // then show in the count.
    service_.answer("/v1/support/tickets/" + c.id, test::json_answer(detail_json()));
    const auto before = support_requests();
    auto detail = support_detail(*state_, c.id);
    if (!c.target) {
      // A refused id is reported with the same kind as an unusable reply, although nothing was
      // sent.
      EXPECT_TRUE(is_account_error(detail.error(), AccountErrorKind::Response)) << c.id;
      EXPECT_EQ(support_requests(), before) << c.id;
      continue;
    }
    ASSERT_TRUE(detail) << c.id;
    EXPECT_EQ(service_.all_requests().back().target, *c.target);
  }
}

TEST_F(SupportTickets, RefusesTextsOverTheirLimitsBeforeAnyRequest) {
  sign_in();
  // 120 characters of 3 bytes each make 360 bytes, so this subject passes only if the limit counts
  // characters and not bytes.
  const std::string hundred_twenty_wide = [] {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "\xE5\xAD\x97";  // 字: 3 bytes, one character
    return text;
  }();
  // The limits shown are 120 characters of subject, 4000 characters of body and 160 bytes of
  // contact. The contact counts bytes: the two of its first letter and 159 more make 161, one too
  // many.
  const struct {
    const char* what;
    SupportCreate input;
    bool sent;
  } cases[] = {
      {"at every limit",
       {kRequestId, std::string(120, 's'), "x", std::string(4000, 'b'), std::string(160, 'c'), false},
       true},
      {"120 wide characters", {kRequestId, hundred_twenty_wide, "x", "b", "", false}, true},
      {"empty texts are the service's business", {kRequestId, "", "", "", "", false}, true},
      {"121-character subject", {kRequestId, std::string(121, 's'), "x", "b", "", false}, false},
      {"4001-character body", {kRequestId, "s", "x", std::string(4001, 'b'), "", false}, false},
      {"161-byte contact of 81 characters",
       {kRequestId, "s", "x", "b", "\xC3\xA9" + std::string(159, 'c'), false},
       false},
      {"request id that is no UUID", {"request-1", "s", "x", "b", "", false}, false},
  };
  for (const auto& c : cases) {
    const auto before = support_requests();
    auto created = support_create(*state_, c.input);
    // For a case that is sent, only the request is counted and the reply is left unchecked,
    // because the service may still refuse empty texts.
    EXPECT_EQ(support_requests(), before + (c.sent ? 1 : 0)) << c.what;
    if (!c.sent) {
      EXPECT_TRUE(is_account_error(created.error(), AccountErrorKind::Response)) << c.what;
    }
  }
  // Counted once, ahead of the refused replies and cancels below; the comparison at the end covers
  // them together.
  const auto replies = support_requests();
  // Unlike an empty body on creation, which is left to the service, a reply with nothing but white
  // space is stopped here.
  for (const auto* body : {"", "   ", "\xE2\x80\x83\t\n"}) {  // EM SPACE is White_Space too
    EXPECT_TRUE(
        is_account_error(support_reply(*state_, kTicketId, kRequestId, body).error(), AccountErrorKind::Response));
  }
  EXPECT_TRUE(is_account_error(support_reply(*state_, kTicketId, kRequestId, std::string(4001, 'b')).error(),
                               AccountErrorKind::Response));
  // The request id and body are fine in this call, so the refusal can only be due to the ticket
  // id.
  EXPECT_TRUE(is_account_error(support_reply(*state_, "x", kRequestId, "b").error(), AccountErrorKind::Response));
  EXPECT_TRUE(is_account_error(support_cancel(*state_, "x", 1).error(), AccountErrorKind::Response));
  EXPECT_EQ(support_requests(), replies);
}

TEST_F(SupportTickets, ReadsRepliesUpToTheLimitAndMapsTheServiceCodes) {
  sign_in();
  // A list padded with white space to exactly 1,000,000 bytes, then one more.
  const std::string list = "[" + ticket_json().dump() + "]";
  // The spaces come after the closing bracket, where JSON ignores them, so both texts parse alike
  // and the size alone decides.
  const std::string exact = list + std::string(1000000 - list.size(), ' ');
  service_.answer("/v1/support/tickets", test::FakeAnswer{.pieces = {exact}});
  ASSERT_TRUE(support_list(*state_));
  service_.answer("/v1/support/tickets", test::FakeAnswer{.pieces = {exact + " "}});
  EXPECT_TRUE(is_account_error(support_list(*state_).error(), AccountErrorKind::Response));
  // An empty array is a valid reply and gives an empty list, not an error.
  service_.answer("/v1/support/tickets", test::json_answer(nlohmann::json::array()));
  EXPECT_EQ(support_list(*state_), (std::vector<SupportTicket>{}));

  // A known error code decides before the status does: ADMIN_CONFLICT means SupportChanged with
  // 409 and with 500 alike. With an unknown code the status decides, so 401 gives Rejected and 429
  // gives Network. A body that is not JSON is treated by its status too, while a 200 whose ticket
  // lacks its fields is a Response error.
  const struct {
    int status;
    std::string body;
    AccountErrorKind kind;
  } cases[] = {
      {409, R"({"error":"ADMIN_CONFLICT"})", AccountErrorKind::SupportChanged},
      {500, R"({"error":"ADMIN_CONFLICT"})", AccountErrorKind::SupportChanged},
      {429, R"({"error":"SUPPORT_LIMIT"})", AccountErrorKind::SupportLimit},
      {401, R"({"error":"SOMETHING_NEW"})", AccountErrorKind::Rejected},
      {429, R"({"error":"SOMETHING_NEW"})", AccountErrorKind::Network},
      {429, R"({"error":"RATE_LIMITED"})", AccountErrorKind::Network},
      {502, "<html>bad gateway</html>", AccountErrorKind::Network},
      {200, R"({"ticket":{}})", AccountErrorKind::Response},
  };
  for (const auto& c : cases) {
    service_.answer("/v1/support/tickets/" + std::string(kTicketId),
                    test::FakeAnswer{.status = c.status, .pieces = {c.body}});
    auto detail = support_detail(*state_, kTicketId);
    ASSERT_FALSE(detail) << c.status << c.body;
    EXPECT_TRUE(is_account_error(detail.error(), c.kind)) << c.status << " " << c.body << " " << detail.error().kind;
  }
}

TEST_F(SupportTickets, AnAnnouncedOversizeIsRefusedUnread) {
  sign_in();
  // The service announces 1,000,001 bytes, sends none and keeps the connection open. The call can
  // give this error only by judging the announced length; waiting for the body would leave it
  // hanging.
  service_.answer("/v1/support/tickets",
                  test::FakeAnswer{.pieces = {}, .end = test::FakeAnswer::End::Hold, .length = 1000001});
  EXPECT_TRUE(is_account_error(support_list(*state_).error(), AccountErrorKind::Response));
}

// There is no sign_in() here, so both calls must stop at the missing session before they reach the
// network.
TEST_F(SupportTickets, SignedOutSendsNothing) {
  EXPECT_TRUE(is_account_error(support_list(*state_).error(), AccountErrorKind::SignedOut));
  EXPECT_TRUE(is_account_error(support_create(*state_, create_input()).error(), AccountErrorKind::SignedOut));
  EXPECT_EQ(support_requests(), 0u);
}

}  // namespace
}  // namespace parlune::account
