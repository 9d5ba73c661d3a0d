/*
 * Parses the embedded application document with parse_app_config and pins the two windows it
 * yields, the content security policy and the updater settings. The updater section is read from
 * the raw JSON instead, because the test checks it by key, and its public key must decode and
 * parse as a minisign key.
 */
#include "lib/app_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "updates/minisign.h"

namespace parlune::lib {
namespace {

TEST(AppConfig, WindowsAndPolicyAsBuilt) {
  auto config = parse_app_config(application_configuration_document());
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->version, "0.2.51");
  EXPECT_EQ(config->identifier, "com.mirtoai.desktop");
  // Stops the test here on a wrong count, since the indexes 0 and 1 below would otherwise read
  // outside the vector.
  ASSERT_EQ(config->windows.size(), 2u);
  const auto& overlay = config->windows[0];
  EXPECT_EQ(overlay.label, "overlay");
  EXPECT_EQ(overlay.url, "index.html");
  // Folds both sizes into one number, 680360, which tells two pairs apart as long as the height
  // stays between 0 and 999.
  EXPECT_EQ(overlay.width * 1000 + overlay.height, 680 * 1000 + 360);
  EXPECT_EQ(overlay.min_width, 480);
  EXPECT_EQ(overlay.max_height, 900);
  EXPECT_FALSE(overlay.decorations);
  EXPECT_TRUE(overlay.transparent && overlay.always_on_top && overlay.skip_taskbar);
  EXPECT_FALSE(overlay.focus || overlay.visible || overlay.maximized);
  const auto& settings = config->windows[1];
  EXPECT_EQ(settings.label, "settings");
  EXPECT_TRUE(settings.maximized && settings.decorations && settings.focus);
  EXPECT_FALSE(settings.max_width.has_value() || settings.visible);
  EXPECT_EQ(settings.background_color, "#09090b");  // the settings frame's surface
  EXPECT_EQ(overlay.background_color, "");
  EXPECT_EQ(config->csp,
            "default-src 'self'; connect-src ipc:; img-src 'self' data:; media-src 'self' blob:; style-src 'self' "
            "'unsafe-inline'; font-src 'self'; base-uri 'none'; form-action 'none'; object-src 'none'");
  const auto document = nlohmann::json::parse(application_configuration_document());
  // The key's comment names its id without leading zeros, so only the key it
  // carries is fixed, not the length of the whole Base64 text.
  const auto key_file = updates::minisign::decode_base64(document["plugins"]["updater"]["pubkey"].get<std::string>());
  // Has to be an assertion that ends the test, because the next line dereferences the decoded
  // bytes.
  ASSERT_TRUE(key_file.has_value());
  EXPECT_TRUE(updates::minisign::read_public_key(*key_file));
  EXPECT_TRUE(document["plugins"]["updater"]["requireSignedVersion"].get<bool>());
}

}  // namespace
}  // namespace parlune::lib
