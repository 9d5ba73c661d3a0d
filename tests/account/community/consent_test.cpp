// Consent and sharing through the three privacy commands: the local receipt
// while signed out, the service's record once signed in, and the event.
#include "account/community/consent.h"

#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "db/settings.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::account {
namespace {

class Consent : public AccountTest {
 protected:
  // Reads the setting directly and not through the privacy commands, so a test sees the stored
  // text itself. Nothing means that no receipt was written.
  std::optional<std::string> receipt() { return db::get_setting(database_.repo(), "local_policy_receipt").value(); }
  std::size_t changes() {
    std::size_t count = 0;
    for (const auto& event : app_->events()) count += event.name == "privacy-changed" ? 1 : 0;
    return count;
  }

  test::TempDatabase database_;
  std::shared_ptr<testing::TestApp> app_ = std::make_shared<testing::TestApp>();
};

// Signed out, a policy can be accepted but sharing cannot be switched on, because that needs an
// account. The refused save comes first, so the single event counted later belongs to the accepted
// one.
TEST_F(Consent, SignedOutTheReceiptIsTheOnlyRecord) {
  EXPECT_EQ(privacy_get(*state_, database_.repo()), empty_privacy_state());
  EXPECT_TRUE(is_account_error(privacy_save(*state_, database_.repo(), *app_, "2026-11-03", "en-US", true).error(),
                               AccountErrorKind::SignedOut));
  auto saved = privacy_save(*state_, database_.repo(), *app_, "2026-11-03", "en-US", false);
  ASSERT_TRUE(saved);
  const PrivacyState accepted{"2026-11-03", true, false, 0, std::nullopt};
  EXPECT_EQ(*saved, accepted);
  EXPECT_EQ(receipt(),
            R"({"version":"2026-11-03","accepted":true,"sharing":false,"sharedCount":0,"sharingSince":null})");
  EXPECT_EQ(privacy_get(*state_, database_.repo()), accepted);
  EXPECT_EQ(changes(), 1u);
  EXPECT_TRUE(is_account_error(privacy_delete_shared(*state_, *app_).error(), AccountErrorKind::SignedOut));
  EXPECT_TRUE(service_.all_requests().empty());
}

TEST_F(Consent, VersionAndLocaleAreCheckedExactlyBeforeAnythingElse) {
  // Signed in on purpose: a request would be possible here, so the unchanged count shows that the
  // version and locale are checked before the service is asked. The match is exact, so "id-id" and
  // " en-US" are refused where "id-ID" and "en-US" pass.
  sign_in();
  const auto before = service_.all_requests().size();
  for (const auto& [version, locale] : std::vector<std::pair<std::string, std::string>>{{"2026-11-03", "id-id"},
                                                                                        {"2026-11-03", "en"},
                                                                                        {"2026-11-03", " en-US"},
                                                                                        {"2026-11-02", "en-US"},
                                                                                        {"", "id-ID"}}) {
    EXPECT_TRUE(is_account_error(privacy_save(*state_, database_.repo(), *app_, version, locale, true).error(),
                                 AccountErrorKind::PolicyRequired))
        << version << "/" << locale;
  }
  EXPECT_EQ(service_.all_requests().size(), before);
  EXPECT_EQ(receipt(), std::nullopt);
  EXPECT_EQ(changes(), 0u);
}

TEST_F(Consent, SignedInTheServiceKeepsConsentSharingAndCount) {
  // A receipt left from before the sign-in is neither read nor written.
  ASSERT_TRUE(db::set_setting(database_.repo(), "local_policy_receipt", "kept as it is"));
  sign_in();
  // The service's record has to differ from what a receipt could supply. The receipt here is not
  // even JSON, and it must come through the whole test unchanged.
  service_.state().privacy = {{"version", "2026-11-03"}, {"accepted", false}, {"sharing", false}, {"sharedCount", 0}};
  EXPECT_EQ(privacy_get(*state_, database_.repo())->accepted, false);

  auto on = privacy_save(*state_, database_.repo(), *app_, "2026-11-03", "id-ID", true);
  ASSERT_TRUE(on);
  EXPECT_TRUE(on->accepted && on->sharing);
  // The request carries no start time; sharingSince comes back in the service's answer.
  ASSERT_TRUE(on->sharingSince);
  const auto sent = service_.requests("/v1/community/privacy").back();
  EXPECT_EQ(nlohmann::json::parse(sent.body),
            nlohmann::json::parse(R"({"accepted":true,"locale":"id-ID","sharing":true,"version":"2026-11-03"})"));
  EXPECT_EQ(test::body_keys(sent), (std::vector<std::string>{"accepted", "locale", "sharing", "version"}));

  // A count above zero is set first, so that the 0 read after the deletion is a real change.
  service_.state().privacy["sharedCount"] = 3;
  ASSERT_TRUE(privacy_delete_shared(*state_, *app_));
  EXPECT_EQ(service_.requests("/v1/community/interviews/delete").back().body, "{}");
  EXPECT_EQ(privacy_get(*state_, database_.repo())->sharedCount, 0u);
  EXPECT_EQ(receipt(), "kept as it is");
  // One event for the save and one for the deletion; the reads in between send none.
  EXPECT_EQ(changes(), 2u);
  // The events carry no data, so a listener has to fetch the new state itself.
  for (const auto& event : app_->events()) EXPECT_EQ(event.payload, nullptr);

  service_.answer("/v1/community/privacy", test::managed_error(500, "INTERNAL"));
  // A save the service turns down must not announce a change, so the count stays at 2.
  EXPECT_FALSE(privacy_save(*state_, database_.repo(), *app_, "2026-11-03", "id-ID", false));
  EXPECT_EQ(changes(), 2u);
}

}  // namespace
}  // namespace parlune::account
