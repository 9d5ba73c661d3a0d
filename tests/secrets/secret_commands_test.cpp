/*
 * Runs the secret commands by name through a command registry and checks the JSON they answer,
 * with the store, prompt, launcher and key provider replaced by test doubles. Configuring a key
 * goes from the prompt through a trial request to the provider and then into the store, and a
 * successful change is announced by an event. The tests follow that path and break it at each
 * stage, checking what was stored, requested and announced. Testing a stored key, deleting it and
 * opening the key page use the same fixture.
 */
#include "secrets/secret_commands.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_credential_store.h"
#include "platform/memory/recording_launcher.h"
#include "platform/memory/scripted_prompt.h"
#include "secrets/api_keys.h"
#include "support/key_provider.h"
#include "support/test_app.h"

namespace parlune::secrets {
namespace {

using platform::CommandAnswer;
using Store = platform::MemoryCredentialStore;

// The answer of a command that succeeds without a value to return.
const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};

CommandAnswer failure(std::string body) { return {CommandAnswer::Kind::Failure, std::move(body)}; }

// Each test gets a new fixture, so stored keys, requests and events start empty. Members are built
// in declaration order: credentials needs store and provider, and sessions needs app, so these
// must stay above them.
class SecretCommands : public ::testing::Test {
 protected:
  SecretCommands() {
    app->states().add(credentials);
    // Registered under the interface type, because a command looks up the interface and not the
    // test double.
    app->states().add<platform::NativePrompt>(prompt);
    app->states().add<platform::Launcher>(launcher);
    app->states().add(sessions);
    register_secret_commands(commands);
  }

  CommandAnswer call(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return *testing::call_command(commands, *app, name, std::move(arguments));
  }
  // Counts the change events since the fixture was built, and checks on the way that they carry no
  // payload. The number is a running total, so tests that announce several changes compare it with
  // an earlier count.
  std::size_t changes() const {
    std::size_t count = 0;
    for (const auto& event : app->events()) {
      if (event.name == "credentials-changed") {
        EXPECT_TRUE(event.payload.is_null());
        ++count;
      }
    }
    return count;
  }
  std::optional<std::string> stored(std::string_view user) const { return store->stored(kServiceName, user); }

  test::KeyProvider provider;
  std::shared_ptr<Store> store = std::make_shared<Store>();
  std::shared_ptr<ProviderCredentials> credentials = std::make_shared<ProviderCredentials>(store, provider.origins());
  std::shared_ptr<platform::ScriptedPrompt> prompt = std::make_shared<platform::ScriptedPrompt>();
  std::shared_ptr<platform::RecordingLauncher> launcher = std::make_shared<platform::RecordingLauncher>();
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<app_session::AppSessionState> sessions = std::make_shared<app_session::AppSessionState>(app);
  lib::CommandRegistry commands;
};

TEST_F(SecretCommands, StatusListsBothProvidersFromTheStore) {
  EXPECT_EQ(call("secret_status"),
            (CommandAnswer{CommandAnswer::Kind::Json,
                           R"([{"provider":"openAi","hasKey":false},{"provider":"groq","hasKey":false}])"}));
  ASSERT_TRUE(store->write(kServiceName, "groq_api_key", "gsk-1"));
  EXPECT_EQ(call("secret_status"),
            (CommandAnswer{CommandAnswer::Kind::Json,
                           R"([{"provider":"openAi","hasKey":false},{"provider":"groq","hasKey":true}])"}));
  // Asking for the status is not a change and must not be announced.
  EXPECT_EQ(changes(), 0u);
}

TEST_F(SecretCommands, StatusFailsWholeWhenAnEntryCannotBeRead) {
  ASSERT_TRUE(store->write(kServiceName, "openai_api_key", "sk-1"));
  // Each entry fails in turn while the other can be read. The command must answer with the error
  // and not with a partial list.
  for (const auto* user : {"openai_api_key", "groq_api_key"}) {
    store->fail(Store::Operation::Read, kServiceName, user, "collection is locked");
    EXPECT_EQ(call("secret_status"),
              failure(R"({"code":"Keyring","messageId":"error.keyring","details":"collection is locked"})"))
        << user;
    store->stop_failing(Store::Operation::Read, kServiceName, user);
  }
}

// The key is asked for in the native dialog, tested with the provider and stored
// only when the provider answers 200.
TEST_F(SecretCommands, ConfigureStoresOnlyAKeyTheProviderAccepts) {
  // Only 200 accepts a key. Even 204, a success in HTTP terms, is reported as an unexpected
  // status, and 403 is a network error while 401 means a rejected key.
  const struct {
    int status;
    CommandAnswer answer;
  } cases[] = {
      {200, kNull},
      {401, failure(R"({"code":"Unauthorized","messageId":"error.unauthorized"})")},
      {403,
       failure(
           R"({"code":"Network","messageId":"error.network","details":"provider returned unexpected HTTP status 403"})")},
      {429, failure(R"({"code":"RateLimited","messageId":"error.rate_limited"})")},
      {204,
       failure(
           R"({"code":"Network","messageId":"error.network","details":"provider returned unexpected HTTP status 204"})")},
      {500,
       failure(
           R"({"code":"Network","messageId":"error.network","details":"provider returned unexpected HTTP status 500"})")},
  };
  for (const auto& [name, user, path] : {std::tuple{"openAi", "openai_api_key", "/v1/models"},
                                         std::tuple{"groq", "groq_api_key", "/openai/v1/models"}}) {
    ASSERT_TRUE(store->write(kServiceName, user, "earlier-key"));
    // Taken anew for each provider, as the events of the first one are still counted during the
    // second.
    std::size_t expected_changes = changes();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(c.status));
      provider.answer_with(c.status);
      const std::string key = "key-" + std::to_string(c.status);
      // The white space around the key must be gone both in the request and in the store, which
      // the checks below compare with the bare key.
      prompt->queue_answers({"  " + key + "\t\n"});
      const auto sent = provider.requests().size();

      EXPECT_EQ(call("secret_configure", {{"provider", name}}), c.answer);

      // Exactly one request per attempt: a rejected key is not retried.
      ASSERT_EQ(provider.requests().size(), sent + 1);
      const auto request = provider.requests().back();
      EXPECT_EQ(request.method, "GET");
      EXPECT_EQ(request.path, path);
      EXPECT_EQ(request.header("Authorization"), "Bearer " + key);
      if (c.status == 200) ++expected_changes;
      // A refused key leaves the earlier one in place, so a failed attempt does not cost the user
      // a working key.
      EXPECT_EQ(stored(user), c.status == 200 ? key : "earlier-key");
      EXPECT_EQ(changes(), expected_changes);
      // Puts the old key back after the 200 case. Writing to the store directly raises no event,
      // so the expected count stays right.
      ASSERT_TRUE(store->write(kServiceName, user, "earlier-key"));
    }
  }
  // Groq comes last in the loop, so the latest caption must name it.
  EXPECT_EQ(prompt->asked().back().caption, "Hubungkan Groq");
}

TEST_F(SecretCommands, ConfigureRefusesACancelledDialogAndABlankKeyWithoutAsking) {
  ASSERT_TRUE(store->write(kServiceName, "openai_api_key", "earlier-key"));
  // No answer is queued, which the scripted prompt reports as a cancelled dialog.
  EXPECT_EQ(call("secret_configure", {{"provider", "openAi"}}),
            failure(R"({"code":"Cancelled","messageId":"error.cancelled"})"));
  // The blank answer mixes a tab, a no-break space and an ideographic space, all of which must
  // count as white space.
  prompt->queue_answers({" \t\u00a0\u3000 "});
  EXPECT_EQ(call("secret_configure", {{"provider", "openAi"}}),
            failure(R"({"code":"EmptyKey","messageId":"error.empty_key"})"));
  // Neither case may reach the provider, since there is no key to try.
  EXPECT_TRUE(provider.requests().empty());
  EXPECT_EQ(stored("openai_api_key"), "earlier-key");
  EXPECT_EQ(changes(), 0u);
}

TEST_F(SecretCommands, ConfigureReportsAStoreThatRefusesTheKey) {
  // The write fails only after the provider has accepted the key, so the error must come from the
  // store and no change may be announced.
  store->fail(Store::Operation::Write, kServiceName, "groq_api_key", "no default collection");
  prompt->queue_answers({"gsk-1"});
  EXPECT_EQ(call("secret_configure", {{"provider", "groq"}}),
            failure(R"({"code":"Keyring","messageId":"error.keyring","details":"no default collection"})"));
  EXPECT_EQ(store->entry_count(), 0u);
  EXPECT_EQ(changes(), 0u);
}

TEST_F(SecretCommands, KeyTestGivesUpAfterTenSeconds) {
  // The provider does not answer, so the command has to give up by itself and report a network
  // error.
  provider.stay_silent();
  prompt->queue_answers({"sk-1"});
  const auto answer = call("secret_configure", {{"provider", "openAi"}});
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::Failure);
  const auto error = nlohmann::json::parse(answer.body);
  EXPECT_EQ(error["code"], "Network");
  EXPECT_EQ(error["messageId"], "error.network");
  // Only the presence of details is required, as their wording is not fixed here.
  EXPECT_FALSE(error["details"].get<std::string>().empty());
  EXPECT_FALSE(stored("openai_api_key"));
  EXPECT_EQ(changes(), 0u);
}

TEST_F(SecretCommands, TestChecksTheStoredKeyAndChangesNothing) {
  EXPECT_EQ(call("secret_test", {{"provider", "groq"}}),
            failure(R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Groq"})"));
  EXPECT_EQ(call("secret_test", {{"provider", "openAi"}}),
            failure(R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"OpenAi"})"));
  // A missing key is noticed before a request is made.
  EXPECT_TRUE(provider.requests().empty());

  ASSERT_TRUE(store->write(kServiceName, "groq_api_key", "gsk-stored"));
  // Without a call to answer_with the provider accepts the key.
  EXPECT_EQ(call("secret_test", {{"provider", "groq"}}), kNull);
  provider.answer_with(401);
  EXPECT_EQ(call("secret_test", {{"provider", "groq"}}),
            failure(R"({"code":"Unauthorized","messageId":"error.unauthorized"})"));
  ASSERT_EQ(provider.requests().size(), 2u);
  EXPECT_EQ(provider.requests()[0].header("Authorization"), "Bearer gsk-stored");
  EXPECT_EQ(provider.requests()[0].path, "/openai/v1/models");

  store->fail(Store::Operation::Read, kServiceName, "groq_api_key", "locked");
  EXPECT_EQ(call("secret_test", {{"provider", "groq"}}),
            failure(R"({"code":"Keyring","messageId":"error.keyring","details":"locked"})"));
  // The helper reads the store's contents past the injected read failure, so it can show that the
  // key is untouched.
  EXPECT_EQ(stored("groq_api_key"), "gsk-stored");
  EXPECT_EQ(changes(), 0u);
}

TEST_F(SecretCommands, DeleteAnnouncesEveryDeletionEvenOfAnAbsentKey) {
  ASSERT_TRUE(store->write(kServiceName, "openai_api_key", "sk-1"));
  ASSERT_TRUE(store->write(kServiceName, "groq_api_key", "gsk-1"));
  EXPECT_EQ(call("secret_delete", {{"provider", "openAi"}}), kNull);
  EXPECT_FALSE(stored("openai_api_key"));
  EXPECT_EQ(stored("groq_api_key"), "gsk-1");
  // Deleting an absent key succeeds and is announced as well, which brings the count to 2.
  EXPECT_EQ(call("secret_delete", {{"provider", "openAi"}}), kNull);
  EXPECT_EQ(changes(), 2u);

  store->fail(Store::Operation::Remove, kServiceName, "groq_api_key", "locked");
  EXPECT_EQ(call("secret_delete", {{"provider", "groq"}}),
            failure(R"({"code":"Keyring","messageId":"error.keyring","details":"locked"})"));
  EXPECT_EQ(stored("groq_api_key"), "gsk-1");
  // A failed removal changes nothing and therefore adds no event.
  EXPECT_EQ(changes(), 2u);
}

TEST_F(SecretCommands, DeleteIsRefusedWhileAnySessionIsActive) {
  ASSERT_TRUE(store->write(kServiceName, "groq_api_key", "gsk-1"));
  *sessions->active_session_id.lock() = "session-1";
  // OpenAI has no key here and is refused all the same: the active session is checked regardless
  // of what is stored or which provider is named.
  for (const auto* name : {"openAi", "groq"}) {
    EXPECT_EQ(
        call("secret_delete", {{"provider", name}}),
        failure(
            R"({"code":"SessionActive","messageId":"error.session_active","details":"Akhiri sesi sebelum menghapus key yang digunakan."})"));
  }
  EXPECT_EQ(stored("groq_api_key"), "gsk-1");
  EXPECT_EQ(changes(), 0u);
}

TEST_F(SecretCommands, UnknownProviderIsAnArgumentError) {
  for (const auto* name : {"secret_configure", "secret_test", "secret_delete", "open_key_portal"}) {
    // The name is matched exactly, so OpenAI is not accepted for openAi. The answer is a rejection
    // of the arguments, not a failure of the command.
    const auto answer = call(name, {{"provider", "OpenAI"}});
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Rejection) << name;
    EXPECT_NE(answer.body.find("unknown variant `OpenAI`"), std::string::npos) << answer.body;
  }
  // The arguments are checked first, so the user is not asked for a key that could not be used.
  EXPECT_TRUE(prompt->asked().empty());
}

TEST_F(SecretCommands, KeyPortalOpensTheProvidersKeyPage) {
  EXPECT_EQ(call("open_key_portal", {{"provider", "openAi"}}), kNull);
  EXPECT_EQ(call("open_key_portal", {{"provider", "groq"}}), kNull);
  EXPECT_EQ(launcher->opened(),
            (std::vector<std::string>{"https://platform.openai.com/api-keys", "https://console.groq.com/keys"}));
  // When the browser cannot be opened, the answer carries the address instead of the launcher's
  // message, so the page can still be reached by hand.
  launcher->fail_with("no browser");
  EXPECT_EQ(call("open_key_portal", {{"provider", "groq"}}),
            failure(R"({"code":"Browser","messageId":"error.internal","details":"https://console.groq.com/keys"})"));
}

}  // namespace
}  // namespace parlune::secrets
