// The community links against the fake service and a real settings table:
// each service's own hosts only, the kept copy when the service fails, and
// opening through the launcher.
#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "account/service_config.h"
#include "account/support/community_links.h"
#include "db/settings.h"
#include "platform/memory/recording_launcher.h"
#include "support/temp_database.h"

namespace parlune::account {
namespace {

TEST(ValidateSocialLink, OnlyPlainLinksOnTheServicesOwnHosts) {
  const std::string long_path = "https://t.me/" + std::string(512 - 13, 'a');
  const struct {
    const char* service;
    std::string link;
    bool allowed;
  } cases[] = {
      {"discord", "https://discord.gg/parlune", true},
      {"discord", "https://discord.com/invite/parlune", true},
      {"discord", "https://DISCORD.GG/parlune", true},
      {"discord", "https://discord.gg:443/parlune", true},
      {"discord", "https://discord.gg:8443/parlune", false},
      {"discord", "https://www.discord.gg/parlune", false},
      {"discord", "https://t.me/parlune", false},
      {"whatsapp", "https://wa.me/628123456789", true},
      {"whatsapp", "https://api.whatsapp.com/send?phone=62812", true},
      {"whatsapp", "https://chat.whatsapp.com/AbCdEf", true},
      {"whatsapp", "https://discord.gg/parlune", false},
      {"telegram", long_path, true},
      {"telegram", long_path + "a", false},
      {"telegram", "https://t.me/", false},
      {"telegram", "https://t.me", false},
      {"telegram", "http://t.me/parlune", false},
      {"telegram", "https://user@t.me/parlune", false},
      {"telegram", "https://:pw@t.me/parlune", false},
      {"telegram", "javascript:alert(1)", false},
      {"telegram", "", false},
      {"signal", "https://t.me/parlune", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_social_link(c.service, c.link).has_value(), c.allowed) << c.service << " " << c.link;
  }
  EXPECT_TRUE(is_account_error(validate_social_link("telegram", "x").error(), AccountErrorKind::SocialLink));
}

class CommunityLinks : public AccountTest {
 protected:
  // Reads the stored text itself, so a test sees exactly what was written and not what a fallback
  // makes of it.
  std::optional<std::string> kept() { return db::get_setting(database_.repo(), "public_social_links").value(); }

  test::TempDatabase database_;
  // Notes the addresses it is asked to open, so no browser starts.
  platform::RecordingLauncher launcher_;
};

TEST_F(CommunityLinks, ServesCheckedLinksAndFallsBackToTheKeptCopy) {
  // The WhatsApp entry points to a Discord host. One bad link is blanked on its own and does not
  // cost the other two.
  service_.state().social = {{"discord", "https://discord.gg/parlune"},
                             {"whatsapp", "https://discord.gg/elsewhere"},
                             {"telegram", "https://t.me/parlune"}};
  const SocialLinks checked{"https://discord.gg/parlune", "", "https://t.me/parlune"};
  EXPECT_EQ(social_links(*state_, database_.repo()), checked);
  // The copy holds the links after checking, so a refused address never reaches the table.
  EXPECT_EQ(kept(), records::to_json_text(checked));
  const auto request = service_.requests("/v1/social").back();
  // The links are public: the request carries no policy, device or sign-in value.
  EXPECT_EQ(request.header("X-Parlune-Policy"), "");
  EXPECT_EQ(request.header("X-Device-Id"), "");
  EXPECT_EQ(request.header("Authorization"), "");

  // A 2xx answer that is no record, an error status, a body over the limit: the kept copy.
  for (auto answer : {test::json_answer({{"discord", "x"}}), test::FakeAnswer{.status = 503, .pieces = {"{}"}},
                      test::FakeAnswer{.pieces = {std::string(1000001, ' ')}}}) {
    service_.answer("/v1/social", std::move(answer));
    // None of the three answers contains these links, so an equal result can only come from the
    // stored copy, which a bad answer must not overwrite.
    EXPECT_EQ(social_links(*state_, database_.repo()), checked);
  }

  // Opening reads the kept copy, where WhatsApp is blank after the check above. "signal" has no
  // entry at all, and both end in the same error.
  EXPECT_TRUE(
      is_account_error(social_open(database_.repo(), launcher_, "whatsapp").error(), AccountErrorKind::SocialLink));
  EXPECT_TRUE(
      is_account_error(social_open(database_.repo(), launcher_, "signal").error(), AccountErrorKind::SocialLink));
  // Both refusals came before the launcher was asked.
  EXPECT_TRUE(launcher_.opened().empty());
  ASSERT_TRUE(social_open(database_.repo(), launcher_, "telegram"));
  // From here on the launcher reports failure, which gives SocialBrowser: the link was fine, but
  // opening it was not.
  launcher_.fail_with("no browser");
  EXPECT_TRUE(
      is_account_error(social_open(database_.repo(), launcher_, "discord").error(), AccountErrorKind::SocialBrowser));
  // The failed attempt is listed too, so the Discord link did get as far as the launcher.
  EXPECT_EQ(launcher_.opened(), (std::vector<std::string>{"https://t.me/parlune", "https://discord.gg/parlune"}));
}

TEST_F(CommunityLinks, WithoutServiceOrCopyTheLinksAreEmptyAndKept) {
  // No service is configured in this state, so there is nothing to ask, and the new database has
  // no copy to fall back on.
  auto unconfigured = std::make_shared<AccountState>(
      AccountSettings{.config_text = service_config_text(std::nullopt), .credentials = credentials_, .clock = clock_});
  EXPECT_EQ(social_links(*unconfigured, database_.repo()), SocialLinks{});
  // The empty result is stored as well, with all three keys present, so later reads find a
  // complete record.
  EXPECT_EQ(kept(), R"({"discord":"","whatsapp":"","telegram":""})");
  // A blank kept link is refused like a wrong one.
  EXPECT_TRUE(
      is_account_error(social_open(database_.repo(), launcher_, "discord").error(), AccountErrorKind::SocialLink));
}

}  // namespace
}  // namespace parlune::account
