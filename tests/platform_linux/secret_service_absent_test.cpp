// With no Secret Service to reach, the credential store says so and keeps no
// key anywhere else: no file, whatever libsecret's own settings ask for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/linux/secret_service_store.h"
#include "secrets/api_keys.h"
#include "support/temp_dir.h"

namespace parlune::platform {
namespace {

TEST(SecretServiceAbsent, EveryOperationIsAKeyringErrorAndNothingIsWritten) {
  test::TempDir home;
  // The address names a socket inside the new, empty folder, so there is no bus to connect to,
  // even on a machine whose desktop runs one.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.path() / "no-bus").string()).c_str(), 1);
  unsetenv("DISPLAY");
  // Home and data folder both lie in the temporary folder, so a key file written under either
  // would show up in the emptiness check at the end.
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  // Asks libsecret for its file backend, the one setting that could turn a missing service into a
  // quiet write to disk.
  setenv("SECRET_BACKEND", "file", 1);

  SecretServiceStore store;
  const auto read = store.read(secrets::kServiceName, "openai_api_key");
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().message.starts_with("Secret Service unavailable: ")) << read.error().message;
  EXPECT_FALSE(store.write(secrets::kServiceName, "openai_api_key", "sk-1"));
  EXPECT_FALSE(store.remove(secrets::kServiceName, "openai_api_key"));

  const auto status = secrets::list_provider_key_status(store, secrets::kServiceName);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, secrets::CredentialError::Kind::Keyring);
  // The key functions pass the store's message on unchanged, for listing as well as for storing.
  EXPECT_EQ(status.error().text, read.error().message);
  EXPECT_EQ(secrets::store_api_key(store, secrets::kServiceName, secrets::ProviderId::openAi, "sk-1"),
            unexpected(secrets::CredentialError::keyring(read.error().message)));

  EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "a key was kept outside the Secret Service";
}

}  // namespace
}  // namespace parlune::platform
