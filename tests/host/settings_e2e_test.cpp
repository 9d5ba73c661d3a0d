// The settings commands of the real parlune_test_host: its database file, its
// in-memory credential store, keys typed into the scripted prompt, and the
// provider played by a loopback server named through the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "event_reader.h"
#include "host_process.h"
#include "support/key_provider.h"

namespace parlune::host {
namespace {

TEST(TestHostSettings, KeysComeFromThePromptAndSettingsReachTheDatabase) {
  test::KeyProvider provider;
  // Both origins are read from the environment the host inherits, so they are set before it starts
  // and removed once it has.
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", provider.origins().openai.c_str(), 1);
  setenv("PARLUNE_TEST_GROQ_ORIGIN", provider.origins().groq.c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
  ASSERT_TRUE(host.started()) << host.output();
  // The database must exist as soon as the host reports that it has started, before any command.
  EXPECT_TRUE(std::filesystem::is_regular_file(host.data_folder() / "mirtoai.db"));
  auto client = host.client();
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  // Hands the body back as text, so the comparisons below also fix the order of the keys and the
  // spacing.
  auto invoke = [&](const std::string& name, const std::string& body = "{}") {
    auto response = client.Post("/invoke/" + name, body, "application/json");
    EXPECT_TRUE(response) << name;
    return response ? std::pair{response->status, response->body} : std::pair{0, std::string()};
  };

  EXPECT_EQ(invoke("secret_status").second,
            R"([{"provider":"openAi","hasKey":false},{"provider":"groq","hasKey":false}])");
  // No answer has been queued for the prompt yet, which counts as the user cancelling.
  EXPECT_EQ(invoke("secret_configure", R"({"provider":"groq"})"),
            (std::pair{422, std::string(R"({"code":"Cancelled","messageId":"error.cancelled"})")}));

  // The key is queued with spaces around it, and the Authorization header below must carry it
  // without them. The second body is refused because the prompt takes a list, not an object.
  EXPECT_EQ(client.Post("/test/prompt", R"([" gsk-typed "])", "application/json")->status, 204);
  EXPECT_EQ(client.Post("/test/prompt", R"({"key":"x"})", "application/json")->status, 400);
  EXPECT_EQ(invoke("secret_configure", R"({"provider":"groq"})"), (std::pair{200, std::string("null")}));
  EXPECT_EQ(events.next(), nlohmann::json::parse(R"({"event":"credentials-changed","payload":null})"));
  // One request in all: the new key was tried by listing the models, and the cancelled attempt
  // before it sent nothing.
  ASSERT_EQ(provider.requests().size(), 1u);
  EXPECT_EQ(provider.requests()[0].path, "/openai/v1/models");
  EXPECT_EQ(provider.requests()[0].header("Authorization"), "Bearer gsk-typed");
  EXPECT_EQ(invoke("secret_status").second,
            R"([{"provider":"openAi","hasKey":false},{"provider":"groq","hasKey":true}])");

  EXPECT_EQ(invoke("set_ai_engines", R"({"answerProvider":"groq"})").first, 200);
  // The change is announced with the whole preferences, and reading them back must agree with the
  // event.
  const auto saved = events.next();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["event"], "app-preferences");
  EXPECT_EQ((*saved)["payload"]["answerProvider"], "groq");
  EXPECT_EQ(nlohmann::json::parse(invoke("preferences_get").second)["answerProvider"], "groq");

  // The database is fresh, so this is the guide's starting state.
  EXPECT_EQ(invoke("guide_get").second, R"({"tourId":null,"cursor":0,"skipped":[],"revision":0})");
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
