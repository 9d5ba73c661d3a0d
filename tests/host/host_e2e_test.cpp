// The real parlune_test_host binary, driven over HTTP as outside checks drive it.
#include <gtest/gtest.h>

#include "event_reader.h"
#include "host_process.h"

namespace parlune::host {
namespace {

TEST(TestHostBinary, ServesCommandsAndEventsBehindItsTokenAndStopsInOrder) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  EXPECT_TRUE(std::filesystem::is_directory(host.data_folder()));
  auto client = host.client();

  httplib::Client stranger("127.0.0.1", host.port());
  auto refused = stranger.Post("/invoke/installation_locale", "{}", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  stranger.set_default_headers({{"Authorization", "Bearer " + std::string(64, '0')}});
  EXPECT_EQ(stranger.Get("/events")->status, 401);

  auto locale = client.Post("/invoke/installation_locale", "{\"ignored\": [1]}", "application/json");
  ASSERT_TRUE(locale);
  EXPECT_EQ(locale->status, 200);
  EXPECT_EQ(locale->body, "\"en-US\"");  // no installer-locale.txt beside the host

  auto unknown = client.Post("/invoke/installation_locales", "{}", "application/json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  auto not_built_yet = client.Post("/invoke/stop_session", "", "application/json");
  EXPECT_EQ(not_built_yet->status, 404);

  auto rejected = client.Post("/invoke/set_unsaved_changes", "{}", "application/json");
  EXPECT_EQ(rejected->status, 400);
  EXPECT_EQ(rejected->body,
            "invalid args `dirty` for command `set_unsaved_changes`: "
            "command set_unsaved_changes missing required key dirty");

  auto forbidden = client.Post("/invoke/set_unsaved_changes", {{"X-Parlune-Window", "overlay"}}, "{\"dirty\": true}",
                               "application/json");
  EXPECT_EQ(forbidden->status, 422);
  EXPECT_EQ(forbidden->body, R"({"code":"Forbidden","messageId":"error.permission_denied"})");
  EXPECT_EQ(client.Post("/invoke/set_unsaved_changes", "{\"dirty\": true}", "application/json")->body, "null");

  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  EXPECT_EQ(client.Post("/test/emit", R"({"event": "history-changed", "payload": null})", "application/json")->status,
            204);
  EXPECT_EQ(events.next(), nlohmann::json::parse(R"({"event": "history-changed", "payload": null})"));

  EXPECT_EQ(host.stop(), 0) << host.output();
  EXPECT_TRUE(events.wait_until_ended());
}

}  // namespace
}  // namespace parlune::host
