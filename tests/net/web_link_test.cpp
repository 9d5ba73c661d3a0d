/*
 * Checks which links open_web_link hands to the launcher and in what form. A recording launcher
 * stands in for the desktop, so a refusal is proven by its empty list as well as by the returned
 * error. The second test covers the other way to fail, where the link is fine but the launcher is
 * not.
 */
#include "net/web_link.h"

#include <gtest/gtest.h>

#include "platform/memory/recording_launcher.h"

namespace parlune::net {
namespace {

TEST(OpenWebLink, OnlyPlainHttpsAddressesReachTheLauncher) {
  // The prefix is 20 bytes long, so this link has exactly kMaxWebLinkBytes; one more "a" below
  // must be refused.
  const std::string longest = "https://example.com/" + std::string(kMaxWebLinkBytes - 20, 'a');
  const struct {
    std::string link;
    std::optional<std::string> opened;  // none: refused
  } cases[] = {
      {"https://platform.openai.com/api-keys", "https://platform.openai.com/api-keys"},
      {"HTTPS://Console.Groq.COM/keys?x=1#top", "https://console.groq.com/keys?x=1#top"},
      {"https://example.com:8443/a", "https://example.com:8443/a"},
      {longest, longest},
      {longest + "a", std::nullopt},
      {"http://example.com/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"example.com/keys", std::nullopt},
      {"https://", std::nullopt},
      {"https://user@example.com/", std::nullopt},
      {"https://:secret@example.com/", std::nullopt},
      {"https://example.com/\tkeys", std::nullopt},
      {"https://example.com/\x7f", std::nullopt},
      {"https://example.com/\u0085", std::nullopt},
      {"https://example.com/\u009f", std::nullopt},
      {std::string("https://example.com/\0x", 22), std::nullopt},
  };
  for (const auto& c : cases) {
    // A new launcher per case, so opened() holds nothing from the case before.
    platform::RecordingLauncher launcher;
    const auto result = open_web_link(launcher, c.link);
    if (c.opened) {
      EXPECT_TRUE(result) << c.link;
      EXPECT_EQ(launcher.opened(), std::vector<std::string>{*c.opened});
    } else {
      EXPECT_EQ(result, unexpected(std::string("Invalid web link"))) << c.link;
      EXPECT_TRUE(launcher.opened().empty()) << c.link;
    }
  }
}

TEST(OpenWebLink, PassesTheLaunchersFailureOn) {
  platform::RecordingLauncher launcher;
  launcher.fail_with("no browser");
  // The launcher's own text comes back unchanged, not replaced by "Invalid web link".
  EXPECT_EQ(open_web_link(launcher, "https://example.com/"), unexpected(std::string("no browser")));
}

}  // namespace
}  // namespace parlune::net
