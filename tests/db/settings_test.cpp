/*
 * Checks the key-value settings table through its free functions and through the DbSettingsStore
 * wrapper, which hands the same table to features that keep a single value.
 */
#include "db/settings.h"

#include <gtest/gtest.h>

#include "account/community/privacy.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using test::TempDatabase;

TEST(Settings, AbsentUntilSetThenReplacedInPlace) {
  TempDatabase db;
  EXPECT_EQ(*get_setting(db.repo(), "app_preferences"), std::nullopt);
  ASSERT_TRUE(set_setting(db.repo(), "app_preferences", "{\"a\":1}"));
  ASSERT_TRUE(set_setting(db.repo(), "app_preferences", "{\"a\":2}"));
  // The empty string is an ordinary key and must not be mistaken for a missing one.
  ASSERT_TRUE(set_setting(db.repo(), "", "empty keys are keys too"));
  EXPECT_EQ(*get_setting(db.repo(), "app_preferences"), "{\"a\":2}");
  EXPECT_EQ(*get_setting(db.repo(), ""), "empty keys are keys too");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM settings WHERE key = 'app_preferences'"), 1);
}

TEST(Settings, TheStoreServesTheFeaturesThatKeepOneValue) {
  TempDatabase db;
  DbSettingsStore store(db.repo());
  // A lone brace is not valid JSON, so the receipt is present but cannot be parsed.
  ASSERT_TRUE(store.set_setting("local_policy_receipt", "{"));
  // An unreadable receipt means no consent, read through the real table.
  auto state = account::read_policy_receipt(store);
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, account::empty_privacy_state());
  // Reading leaves the broken text as it is and does not overwrite it.
  EXPECT_EQ(*get_setting(db.repo(), "local_policy_receipt"), "{");
}

}  // namespace
}  // namespace parlune::db
