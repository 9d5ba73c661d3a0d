/*
 * Checks how social links are chosen, checked and kept. keep_social_links takes freshly fetched
 * links if there are some and the copy in the settings store if not, blanks each link that the
 * given check refuses, and writes the outcome back under public_social_links. read_social_links
 * then works from that copy alone, and a missing or unreadable copy gives empty links, not an
 * error. A store that fails to read or write is reported to the caller.
 */
#include "account/support/social_links.h"

#include <gtest/gtest.h>

#include "support/settings_map.h"

namespace parlune::account {
namespace {

// Stands in for the link check of each service: a link must start with the
// service's own address.
bool check(SocialService service, std::string_view link) {
  switch (service) {
    case SocialService::discord: return link.starts_with("https://discord.gg/");
    case SocialService::whatsapp: return link.starts_with("https://chat.whatsapp.com/");
    case SocialService::telegram: return link.starts_with("https://t.me/");
  }
  // Reached only when service holds none of the three values above; such a link counts as refused.
  return false;
}

const SocialLinks kFetched{"https://discord.gg/parlune", "https://chat.whatsapp.com/abc", "https://t.me/parlune"};
constexpr const char* kStored = R"({"discord":"https://discord.gg/old","whatsapp":"","telegram":"https://t.me/old"})";

TEST(SocialLinks, ChoosesChecksAndKeepsTheLinks) {
  struct Case {
    const char* what;
    std::optional<SocialLinks> fetched;
    std::optional<std::string> stored;
    SocialLinks expected;
  };
  const Case cases[] = {
      {"fetched links win", kFetched, kStored, kFetched},
      {"request failed: the kept copy", std::nullopt, kStored, {"https://discord.gg/old", "", "https://t.me/old"}},
      {"nothing usable", std::nullopt, R"({"discord":"","whatsapp":""})", {}},
      {"nothing kept", std::nullopt, std::nullopt, {}},
      {"failed checks become empty",
       SocialLinks{"https://evil.example/x", "https://chat.whatsapp.com/abc", "javascript:alert(1)"},
       std::nullopt,
       {"", "https://chat.whatsapp.com/abc", ""}},
      {"kept copy is checked too",
       std::nullopt,
       R"({"discord":"http://discord.gg/x","whatsapp":"","telegram":"https://t.me/ok"})",
       {"", "", "https://t.me/ok"}},
  };
  for (const auto& c : cases) {
    testing::SettingsMap store;
    // Without a stored text the key stays out of the store, which tests a first start, not an
    // empty copy.
    if (c.stored) store.values["public_social_links"] = *c.stored;
    const auto links = keep_social_links(store, c.fetched, check);
    ASSERT_TRUE(links) << c.what;
    // The outcome is compared in three places, as returned, as stored and as read back, so a
    // refused link cannot linger in the kept copy.
    EXPECT_EQ(*links, c.expected) << c.what;
    EXPECT_EQ(store.values["public_social_links"], records::to_json_text(c.expected)) << c.what;
    EXPECT_EQ(read_social_links(store).value(), c.expected) << c.what;
  }
}

TEST(SocialLinks, OpeningReadsOnlyTheKeptCopy) {
  testing::SettingsMap store;
  EXPECT_EQ(read_social_links(store).value(), SocialLinks{});
  store.values["public_social_links"] = "not json";
  EXPECT_EQ(read_social_links(store).value(), SocialLinks{});
  store.values["public_social_links"] = kStored;
  EXPECT_EQ(read_social_links(store)->telegram, "https://t.me/old");
}

TEST(SocialLinks, PassesOnStoreFailures) {
  testing::SettingsMap store;
  store.fail_writes = true;
  EXPECT_EQ(keep_social_links(store, kFetched, check).error().message, "write failed");
  // Writes work again here, so the next error can come from the read alone.
  store.fail_writes = false;
  store.fail_reads = true;
  EXPECT_EQ(keep_social_links(store, std::nullopt, check).error().message, "read failed");
  EXPECT_TRUE(keep_social_links(store, kFetched, check));  // fetched links need no read
}

}  // namespace
}  // namespace parlune::account
