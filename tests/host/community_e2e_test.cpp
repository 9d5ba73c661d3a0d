// Support, community and tutorial commands of the real parlune_test_host
// against the loopback fake of the managed service, with a sign-in seeded in
// the in-memory credential store and the image host played by a second peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "event_reader.h"
#include "host_process.h"
#include "support/fake_managed_service.h"
#include "support/http_peer.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

constexpr char kTutorialId[] = "3e2d1c0b-9a8f-4e7d-8c6b-5a4f3e2d1c0b";

// Stores a session whose refresh token the fake knows, as a sign-in would.
void seed_sign_in(httplib::Client& client, test::FakeManagedService& service) {
  // The session text comes from the fake itself and is stored unchanged. A refused store is
  // recorded as a failure but does not stop the caller.
  const auto stored = service.stored_session("rina@example.com");
  ASSERT_EQ(client.Put("/test/credential?service=quarel-managed-account&user=session", stored, "text/plain")->status,
            204);
}

TEST(TestHostCommunity, TicketsConsentLinksTutorialsAndThePicture) {
  test::FakeManagedService service;
  test::HttpPeer image_host(test::HttpPeer::Scheme::Https, {"lh3.googleusercontent.com"});
  image_host.get("/a/photo", [](const test::PeerRequest&, httplib::Response& response) {
    // The six bytes are 89 50 4E 47 0D 0A, just the start of a PNG and not a whole picture. The
    // avatar check further down expects exactly these bytes in base64.
    response.set_content(std::string("\x89PNG\r\n", 6), "image/png");
  });
  service.state().tutorials = nlohmann::json::array({{{"id", kTutorialId},
                                                      {"category", "start"},
                                                      {"title_id", "Mulai"},
                                                      {"title_en", "Start"},
                                                      {"description_id", ""},
                                                      {"description_en", ""},
                                                      {"asset_id", "a"},
                                                      {"locale", "id"},
                                                      {"sort_order", 1},
                                                      {"duration_seconds", 95}}});
  test::TempDir folder;
  const auto ca = folder.path() / "managed-ca.pem";
  // The host is given a single CA file but talks to two HTTPS servers, so both certificates go
  // into it. Without the second one the picture could not be fetched.
  std::ofstream(ca) << service.certificate_pem() << image_host.certificate_pem();
  setenv("PARLUNE_TEST_MANAGED_ORIGIN", service.origin().c_str(), 1);
  setenv("PARLUNE_TEST_MANAGED_CA", ca.c_str(), 1);
  setenv("PARLUNE_TEST_AVATAR_PEER", image_host.origin().substr(8).c_str(), 1);
  // This origin needs no server behind it: it serves as the base of the tutorial link, which is
  // handed to the recording launcher and not loaded.
  setenv("PARLUNE_TEST_UPDATE_ORIGIN", "https://updates.example.test", 1);
  HostProcess host;
  // All four names set above are removed again once the host has been constructed; a variable
  // added there belongs in this list too.
  for (const char* name : {"PARLUNE_TEST_MANAGED_ORIGIN", "PARLUNE_TEST_MANAGED_CA", "PARLUNE_TEST_AVATAR_PEER",
                           "PARLUNE_TEST_UPDATE_ORIGIN"}) {
    unsetenv(name);
  }
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  // The body defaults to an empty object and not to null, so a command without arguments still
  // receives {}. No response gives status 0 and a null value after recording a failure.
  auto invoke = [&](const std::string& name, const nlohmann::json& body = nlohmann::json::object()) {
    auto response = client.Post("/invoke/" + name, body.dump(), "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, nlohmann::json::parse(response->body, nullptr, false)}
                    : std::pair{0, nlohmann::json()};
  };

  seed_sign_in(client, service);  // before any account call reads the store

  // The fake starts with sharing off and nothing accepted, so the true in the answer below can
  // only come from the save.
  service.state().privacy = {{"version", "2026-11-03"}, {"accepted", false}, {"sharing", false}, {"sharedCount", 0}};
  auto saved = invoke("privacy_save", {{"version", "2026-11-03"}, {"locale", "en-US"}, {"sharing", true}});
  ASSERT_EQ(saved.first, 200) << saved.second;
  EXPECT_EQ(saved.second["sharing"], true);
  // The next event is taken without skipping others, so privacy-changed must be the first event on
  // the stream. A command added above that raises an event of its own would break this check.
  auto changed = events.next();
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, nlohmann::json::parse(R"({"event":"privacy-changed","payload":null})"));

  // The member "extra" is not part of what the ticket needs; the create must succeed although it
  // is there.
  const nlohmann::json input = {{"requestId", "5a1d3c2e-7b8f-4e6d-9c0a-1b2c3d4e5f60"},
                                {"subject", "Tidak bisa masuk"},
                                {"category", "account"},
                                {"body", "Halo"},
                                {"contact", ""},
                                {"contactConsent", false},
                                {"extra", 1}};
  // The failure is used up by the first create, which reports the server's 500 as "Network". The
  // second create sends the same input with the same requestId, as a user's retry would, and goes
  // through.
  service.answer("/v1/support/tickets", test::managed_error(500, "INTERNAL"));
  EXPECT_EQ(invoke("support_create", {{"input", input}}).second["code"], "Network");
  auto created = invoke("support_create", {{"input", input}});
  ASSERT_EQ(created.first, 200) << created.second;
  const std::string id = created.second["ticket"]["id"];
  // The reply is added on the service's side, so the host learns of it only by asking: the list
  // shows one unread message, and the detail has it at index 1, after the ticket's own text at
  // index 0.
  service.admin_reply(id, "Sudah kami cek.");
  EXPECT_EQ(invoke("support_list").second[0]["unread"], 1);
  EXPECT_EQ(invoke("support_detail", {{"ticketId", id}}).second["messages"][1]["author"], "admin");
  // The revision is read again just before the cancel, after the admin's reply, instead of being
  // kept from the creation.
  const auto revision = invoke("support_list").second[0]["revision"];
  EXPECT_EQ(invoke("support_cancel", {{"ticketId", id}, {"revision", revision}}).second["ticket"]["status"],
            "cancelled");
  // The order matters: the ticket has just been cancelled, and that is why the reply is turned
  // down with "SupportClosed".
  EXPECT_EQ(
      invoke("support_reply", {{"ticketId", id}, {"requestId", input["requestId"]}, {"body", "lagi"}}).second["code"],
      "SupportClosed");

  EXPECT_EQ(invoke("social_links").second["telegram"], "https://t.me/parlune");
  EXPECT_EQ(invoke("social_open", {{"service", "telegram"}}).first, 200);
  EXPECT_EQ(invoke("tutorials_list").second, service.state().tutorials);  // a member the program does not read kept
  EXPECT_EQ(invoke("tutorial_open", {{"id", kTutorialId}}).first, 200);
  // The launcher's record is compared as a whole and in order: the Telegram link from social_open,
  // then the tutorial page with the id in its query. Listing the links or the tutorials must
  // launch nothing.
  EXPECT_EQ(
      nlohmann::json::parse(client.Get("/test/launched")->body),
      nlohmann::json::parse(std::string(R"(["https://t.me/parlune","https://updates.example.test/tutorials.html?id=)") +
                            kTutorialId + "\"]"));
  // Six bytes are two groups of three, so the base64 text has 8 characters and no padding: 89 50
  // 4E gives iVBO and 47 0D 0A gives Rw0K.
  EXPECT_EQ(invoke("account_avatar").second, "data:image/png;base64,iVBORw0K");
  // Here the command is expected to answer with an error message id and not with a list of
  // questions.
  EXPECT_EQ(invoke("practice_curated_questions", {{"company", ""}, {"position", ""}, {"stage", ""}, {"language", "id"}})
                .second["messageId"],
            "error.practice.unavailable");

  // The privacy answer, the picture and the ticket never reach the log.
  EXPECT_EQ(host.stop(), 0);
  // The entries are the ticket's subject, the admin's reply, part of the picture host's name and
  // the opened link, all of which passed through the host in this test. The search comes after the
  // stop, so it covers the shutdown as well.
  for (const char* secret : {"Tidak bisa masuk", "Sudah kami cek", "googleusercontent", "t.me/parlune"}) {
    EXPECT_EQ(host.output().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace parlune::host
