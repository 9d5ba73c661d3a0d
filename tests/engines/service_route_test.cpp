/*
 * Checks that the access mode picks the service, once on a bare configuration with
 * uses_managed_service and once through service_route, which works from the app's registered
 * states. An account never changes the choice; it only decides whether the managed route can be
 * built.
 */
#include "engines/service_route.h"

#include <gtest/gtest.h>

#include "db/settings.h"
#include "platform/memory/memory_credential_store.h"
#include "records/codec.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::engines {
namespace {

using assistant::AccessMode;

// Each access mode's route, with and without a registered account.
TEST(ServiceRoute, TheAccessModeAloneDecidesTheService) {
  const struct {
    AccessMode mode;
    bool account;
    bool managed;
    const char* route;  // "own", "managed" or the error's kind
  } cases[] = {
      {AccessMode::ownKey, false, false, "own"},
      {AccessMode::ownKey, true, false, "own"},
      {AccessMode::managedPreview, true, true, "managed"},
      {AccessMode::managedPreview, false, true, "Configuration"},
  };
  for (const auto& c : cases) {
    assistant::AssistantConfig config;
    config.accessMode = c.mode;
    // Managed mode counts as managed even without an account, so a missing account shows up as an
    // error and not as a switch to the own key.
    EXPECT_EQ(uses_managed_service(config), c.managed) << static_cast<int>(c.mode);

    test::TempDatabase db;
    ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(config)));
    auto app = std::make_shared<testing::TestApp>();
    app->states().add(std::make_shared<db::DbRepo>(db.repo()));
    app->states().add(
        std::make_shared<secrets::ProviderCredentials>(std::make_shared<platform::MemoryCredentialStore>()));
    if (c.account) {
      app->states().add(std::make_shared<account::AccountState>(account::AccountSettings{}));
    }
    const auto route = service_route(*app);
    // Folds the three outcomes into one word for the table. The error has to be ruled out first,
    // because the route may only be read when there is one.
    const std::string got = !route ? std::string(lib::kind_word(route.error().kind))
                            : std::holds_alternative<ManagedRoute>(*route) ? "managed"
                                                                           : "own";
    EXPECT_EQ(got, c.route) << static_cast<int>(c.mode) << " account " << c.account;
  }
}

}  // namespace
}  // namespace parlune::engines
