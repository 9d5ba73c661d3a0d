// The account commands of the real parlune_test_host against the loopback
// HTTPS fake of the managed service: the code typed into the scripted prompt,
// the session in the in-memory credential store, the account's clock moved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "event_reader.h"
#include "host_process.h"
#include "support/fake_managed_service.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

// Events are taken off the stream in order and those with another name are dropped, so an event
// skipped here cannot be found by a later call. The result is empty once next() yields no further
// event.
std::optional<nlohmann::json> next_named(EventReader& events, std::string_view name) {
  while (auto event = events.next()) {
    if ((*event)["event"] == name) return event;
  }
  return std::nullopt;
}

TEST(TestHostAccount, SignsInWithAnEmailedCodeAndOutAgainWithoutLeakingSecrets) {
  test::FakeManagedService service;
  test::TempDir folder;
  const auto ca = folder.path() / "managed-ca.pem";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // PEM file is complete before the host is started with its path.
  std::ofstream(ca) << service.certificate_pem();
  // Both variables are set before the HostProcess is constructed and removed right after it, so
  // they are in place for the start of this host and do not carry over to a later test in the same
  // process.
  setenv("PARLUNE_TEST_MANAGED_ORIGIN", service.origin().c_str(), 1);
  setenv("PARLUNE_TEST_MANAGED_CA", ca.c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_MANAGED_ORIGIN");
  unsetenv("PARLUNE_TEST_MANAGED_CA");
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  // The reader connects before the first command, so that the event raised by the sign-in further
  // down is not missed.
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  // Parsing runs with exceptions off, so a body that is not JSON gives a discarded value instead
  // of throwing. A request without a response records a failure and returns status 0 with a null
  // value, and the test goes on.
  auto invoke = [&](const std::string& name, const std::string& body = "{}") {
    auto response = client.Post("/invoke/" + name, body, "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, nlohmann::json::parse(response->body, nullptr, false)}
                    : std::pair{0, nlohmann::json()};
  };

  EXPECT_EQ(invoke("account_status").second,
            nlohmann::json::parse(
                R"({"configured":true,"signedIn":false,"email":null,"verificationEmail":null,"retryAfterSeconds":0})"));
  // The address is sent with a space on each side and a capital R and E. The answer must come back
  // trimmed but with its letter case kept.
  auto sent = invoke("account_email", R"({"email":" Rina@Example.com ","createAccount":false})");
  EXPECT_EQ(sent.second["verificationEmail"], "Rina@Example.com");
  EXPECT_EQ(sent.second["retryAfterSeconds"], 60);
  // No time has passed since the first code was sent, so the 60-second wait still holds and a
  // second request is refused, even with the address in lower case.
  EXPECT_EQ(invoke("account_email", R"({"email":"rina@example.com","createAccount":false})").second["code"],
            "RateLimited");
  // Moving the clock by exactly the wait brings the remainder to 60 - 60 = 0 without the test
  // having to sleep.
  EXPECT_EQ(client.Post("/test/clock", R"({"advanceSeconds": 60})", "application/json")->status, 204);
  EXPECT_EQ(invoke("account_status").second["retryAfterSeconds"], 0);

  // The code must be queued before account_verify, whose body is just {}: the command gets the
  // code from the prompt and not from its arguments.
  EXPECT_EQ(client.Post("/test/prompt", R"(["123456"])", "application/json")->status, 204);
  auto verified = invoke("account_verify");
  ASSERT_EQ(verified.first, 200) << verified.second;
  EXPECT_EQ(verified.second["signedIn"], true);
  EXPECT_EQ((*next_named(events, "account-changed"))["payload"], "settings");
  EXPECT_EQ(nlohmann::json::parse(client.Get("/test/prompts")->body)[0]["caption"], "Parlune — E-mail verification");
  const auto stored = client.Get("/test/credential?service=quarel-managed-account&user=session");
  ASSERT_EQ(stored->status, 200);
  EXPECT_EQ(nlohmann::json::parse(stored->body)["email"], "Rina@Example.com");

  EXPECT_EQ(client.Post("/test/clock", R"({"advanceSeconds": 3600})", "application/json")->status, 204);
  EXPECT_EQ(invoke("account_status").second["signedIn"], true);  // a refresh, then /v1/me
  // Exactly one refresh must be on record: the sign-in and the earlier status calls needed none,
  // and the status call after the hour made one.
  EXPECT_EQ(service.requests("/v1/auth/refresh").size(), 1u);

  auto out = invoke("account_logout");
  EXPECT_EQ(out, (std::pair{200, nlohmann::json(true)}));
  // The same lookup gave 200 after the sign-in, so 404 here shows that signing out removed the
  // stored session and did not merely change the reported state.
  EXPECT_EQ(client.Get("/test/credential?service=quarel-managed-account&user=session")->status, 404);
  EXPECT_EQ(invoke("account_status").second["signedIn"], false);

  const auto device = client.Get("/test/credential?service=quarel-device&user=device-id")->body;
  ASSERT_FALSE(device.empty());
  std::set<std::string> sent_ids;
  for (const auto& request : service.all_requests()) sent_ids.insert(request.header("X-Device-Id"));
  // The set folds equal ids together, so equality with a single element means that every recorded
  // request carried the stored device id. One request with another id would add a second element.
  EXPECT_EQ(sent_ids, std::set<std::string>{device});

  ASSERT_EQ(host.stop(), 0);
  // The output is read after the host has stopped, so whatever it writes while shutting down is
  // searched as well.
  const auto log = host.output();
  for (const auto& secret : service.access_tokens()) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  for (const std::string& secret : {std::string("123456"), std::string("refresh-"), device,
                                    std::string("Rina@Example.com"), std::string("Bearer")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace parlune::host
