/*
 * Checks how resolve_practice_ai settles on a route from the stored assistant configuration, the
 * cancellation token and the app's account. Each case gets its own database and app, so no setting
 * carries over. The own-key mode succeeds with a null managed member even when cancelled, while
 * the managed mode ends in the error of the first check that fails.
 */
#include "engines/practice_engines.h"

#include <gtest/gtest.h>

#include "account/account_error.h"
#include "assistant/assistant_config_record.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "records/codec.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::engines {
namespace {

using assistant::AccessMode;

// Own key builds nothing here; the managed route looks at the token, then
// at the account, before it asks the service anything.
TEST(PracticeEngines, TheAccessModeThenTheTokenThenTheAccountDecide) {
  const struct {
    const char* name;
    AccessMode mode;
    bool cancelled;
    std::optional<lib::AppError> error;  // none: the own-key route
  } cases[] = {
      {"own key", AccessMode::ownKey, false, std::nullopt},
      {"own key, cancelled", AccessMode::ownKey, true, std::nullopt},
      {"managed, cancelled", AccessMode::managedPreview, true, lib::map_provider_error(ai::ProviderError::cancelled())},
      {"managed without an account", AccessMode::managedPreview, false, account::account_unavailable_error()},
  };
  for (const auto& c : cases) {
    test::TempDatabase db;
    assistant::AssistantConfig config;
    config.accessMode = c.mode;
    ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(config)));
    // No case adds an account to the app. The cancelled managed case therefore lacks one too, and
    // its expecting the cancelled error proves that the token is looked at first.
    auto app = std::make_shared<testing::TestApp>();
    rt::CancellationToken token;
    if (c.cancelled) token.cancel();
    const auto engines = resolve_practice_ai(db.repo(), *app, token);
    if (c.error) {
      ASSERT_FALSE(engines) << c.name;
      EXPECT_EQ(engines.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(engines) << c.name;
      EXPECT_EQ(engines->managed, nullptr) << c.name;
    }
  }
}

}  // namespace
}  // namespace parlune::engines
