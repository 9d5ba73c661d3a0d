// The credential store on the desktop's Secret Service (gnome-keyring in the
// headless environment), and the key commands on top of it.
#include "platform/linux/secret_service_store.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/memory/scripted_prompt.h"
#include "secrets/api_keys.h"
#include "secrets/secret_commands.h"
#include "support/key_provider.h"
#include "support/test_app.h"

namespace parlune::platform {
namespace {

using platform::CommandAnswer;

// Works on a real keyring that outlives each test. An entry a test writes must therefore be
// covered by the names in TearDown, or the next test would find it.
class SecretServiceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PARLUNE_HEADLESS_ENV") == nullptr)
      GTEST_SKIP() << "needs tests/headless-env (a D-Bus session with a keyring)";
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp has skipped the test, and many of these entries
    // were never written, so the results are dropped on purpose.
    for (const auto* user : {"openai_api_key", "groq_api_key", "other"}) {
      (void)store.remove(secrets::kServiceName, user);
      (void)store.remove("another-program", user);
    }
  }
  // The entry's secret; a store failure fails the test.
  std::optional<std::string> secret(std::string_view service, std::string_view user) {
    auto read = store.read(service, user);
    // A read can end in an error, in no entry or in a secret. The error is recorded as a failure
    // here before it turns into nullopt, so a test that expects nullopt cannot pass because the
    // store failed.
    EXPECT_TRUE(read) << read.error().message;
    return read ? *read : std::nullopt;
  }

  SecretServiceStore store;
};

TEST_F(SecretServiceStoreTest, EntriesAreNamedByServiceAndUser) {
  EXPECT_EQ(secret(secrets::kServiceName, "openai_api_key"), std::nullopt);
  // A non-ASCII letter, a space and a tab show that the secret comes back byte for byte.
  const std::string text = "sk-\u00e9 spaced\tkey";
  ASSERT_TRUE(store.write(secrets::kServiceName, "openai_api_key", text));
  // The same user name under another service is a separate entry; the checks below change the
  // first and expect this one to stay.
  ASSERT_TRUE(store.write("another-program", "openai_api_key", "theirs"));
  EXPECT_EQ(secret(secrets::kServiceName, "openai_api_key"), text);
  EXPECT_EQ(secret(secrets::kServiceName, "other"), std::nullopt);

  // Writing to an existing entry replaces its secret.
  ASSERT_TRUE(store.write(secrets::kServiceName, "openai_api_key", "sk-2"));
  EXPECT_EQ(secret(secrets::kServiceName, "openai_api_key"), "sk-2");

  ASSERT_TRUE(store.remove(secrets::kServiceName, "openai_api_key"));
  // Removing an entry that is already gone succeeds too, so a delete can be repeated.
  EXPECT_TRUE(store.remove(secrets::kServiceName, "openai_api_key"));
  EXPECT_EQ(secret(secrets::kServiceName, "openai_api_key"), std::nullopt);
  EXPECT_EQ(secret("another-program", "openai_api_key"), "theirs");
}

// The whole key life through the commands, with the real keyring.
TEST_F(SecretServiceStoreTest, KeyCommandsKeepKeysInTheKeyring) {
  test::KeyProvider provider;
  // The commands use this store while secret() reads through the fixture's own, so what the two
  // agree on has passed through the keyring and not through one object's memory.
  auto shared_store = std::make_shared<SecretServiceStore>();
  auto prompt = std::make_shared<ScriptedPrompt>();
  auto app = std::make_shared<testing::TestApp>();
  // The credentials take their provider origins from the test's provider, which is why answer_with
  // can steer the key check and requests() can show what was sent.
  app->states().add(std::make_shared<secrets::ProviderCredentials>(shared_store, provider.origins()));
  app->states().add<NativePrompt>(prompt);
  app->states().add(std::make_shared<app_session::AppSessionState>(app));
  lib::CommandRegistry commands;
  secrets::register_secret_commands(commands);
  auto call = [&](const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return *testing::call_command(commands, *app, name, std::move(arguments));
  };
  const CommandAnswer null{CommandAnswer::Kind::Json, "null"};

  // The spaces and the line feed around the typed key are trimmed before it is stored.
  prompt->queue_answers({" gsk-real \n"});
  EXPECT_EQ(call("secret_configure", {{"provider", "groq"}}), null);
  EXPECT_EQ(secret(secrets::kServiceName, "groq_api_key"), "gsk-real");
  EXPECT_EQ(call("secret_status"),
            (CommandAnswer{CommandAnswer::Kind::Json,
                           R"([{"provider":"openAi","hasKey":false},{"provider":"groq","hasKey":true}])"}));

  // A key that the provider answers with 401 must not take the place of the stored one, so
  // "gsk-real" is still there afterwards.
  provider.answer_with(401);
  prompt->queue_answers({"gsk-refused"});
  EXPECT_EQ(
      call("secret_configure", {{"provider", "groq"}}),
      (CommandAnswer{CommandAnswer::Kind::Failure, R"({"code":"Unauthorized","messageId":"error.unauthorized"})"}));
  EXPECT_EQ(secret(secrets::kServiceName, "groq_api_key"), "gsk-real");

  provider.answer_with(200);
  EXPECT_EQ(call("secret_test", {{"provider", "groq"}}), null);
  // The test command is given only a provider name, so the key in this header must be the stored
  // one.
  EXPECT_EQ(provider.requests().back().header("Authorization"), "Bearer gsk-real");

  EXPECT_EQ(call("secret_delete", {{"provider", "groq"}}), null);
  EXPECT_EQ(call("secret_delete", {{"provider", "groq"}}), null);
  EXPECT_EQ(secret(secrets::kServiceName, "groq_api_key"), std::nullopt);
  std::size_t changes = 0;
  for (const auto& event : app->events()) changes += event.name == "credentials-changed" ? 1 : 0;
  // The accepted configure and the two deletes make three. The refused key and the key test
  // announce nothing, while the second delete does, although no key was left.
  EXPECT_EQ(changes, 3u);
}

}  // namespace
}  // namespace parlune::platform
