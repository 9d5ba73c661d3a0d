/*
 * Reads a stored policy receipt through an in-memory settings map and checks when it counts as
 * consent. A receipt that does not hold falls back to the empty state, while a failing store is
 * passed on as an error.
 */
#include "account/community/privacy.h"

#include <gtest/gtest.h>

#include "db/settings_store.h"
#include "support/settings_map.h"

namespace parlune::account {
namespace {

// Stops the build if the map no longer meets the concept that read_policy_receipt is tested
// through.
static_assert(db::SettingsStore<testing::SettingsMap>);

const PrivacyState kConsent{"2026-11-03", true, true, 4, "2025-12-01T10:00:00Z"};

// The version must match exactly, so even a trailing space voids the receipt. A missing
// sharedCount voids it too, but sharingSince may be absent.
TEST(PolicyReceipt, CountsOnlyAReceiptForTheCurrentPolicy) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    PrivacyState expected;
  };
  const Case cases[] = {
      {"current policy",
       R"({"version":"2026-11-03","accepted":true,"sharing":true,"sharedCount":4,"sharingSince":"2025-12-01T10:00:00Z"})",
       kConsent},
      {"extra keys", R"({"version":"2026-11-03","accepted":true,"sharing":false,"sharedCount":0,"theme":1})",
       PrivacyState{"2026-11-03", true, false, 0, std::nullopt}},
      {"absent", std::nullopt, empty_privacy_state()},
      {"earlier policy", R"({"version":"2025-01-01","accepted":true,"sharing":true,"sharedCount":0})",
       empty_privacy_state()},
      {"version with a space", R"({"version":"2026-11-03 ","accepted":true,"sharing":true,"sharedCount":0})",
       empty_privacy_state()},
      {"lacks a key", R"({"version":"2026-11-03","accepted":true,"sharing":true})", empty_privacy_state()},
      {"not JSON", "consent=yes", empty_privacy_state()},
  };
  for (const auto& c : cases) {
    testing::SettingsMap store;
    if (c.stored) store.values["local_policy_receipt"] = *c.stored;
    const auto before = store.values;
    EXPECT_EQ(read_policy_receipt(store).value(), c.expected) << c.what;
    EXPECT_EQ(store.values, before) << c.what;  // the stored value is never changed
  }
  EXPECT_EQ(empty_privacy_state(), (PrivacyState{"2026-11-03", false, false, 0, std::nullopt}));
}

TEST(PolicyReceipt, PassesOnAStoreFailure) {
  testing::SettingsMap store;
  // A failed read must not look like the empty state, or a broken store would pass for consent
  // never given.
  store.fail_reads = true;
  const auto receipt = read_policy_receipt(store);
  ASSERT_FALSE(receipt);
  EXPECT_EQ(receipt.error().message, "read failed");
}

}  // namespace
}  // namespace parlune::account
