/*
 * Checks which window operations each window label may call, and that run_window_operation applies
 * those grants before it touches a window. In-memory windows record the operations carried out, so
 * a refusal can be told apart from a call that had an effect. The last test pins the built-in
 * configuration: the two configured windows, the policy and the updater settings.
 */
#include "lib/window_permissions.h"

#include <gtest/gtest.h>

#include "lib/app_config.h"
#include "lib/window_operations.h"
#include "platform/memory/window_host.h"

namespace parlune::lib {
namespace {

// Sets the label alone, as the grants are looked up by it; the other fields keep their defaults.
platform::WindowSpec spec_of(const char* label) {
  platform::WindowSpec spec;
  spec.label = label;
  return spec;
}

// Each row gives the expected grant for overlay, settings and practice. Operations that are false
// in the three columns are refused to each of these windows, and an unknown label is granted none
// of the rows.
TEST(WindowPermissions, EachWindowGetsItsGrantsOnly) {
  const struct {
    const char* operation;
    bool overlay, settings, practice;
  } cases[] = {
      {"plugin:window|outer_position", true, true, true},    {"plugin:window|current_monitor", true, true, true},
      {"plugin:window|set_position", true, true, false},     {"plugin:window|set_size", true, true, false},
      {"plugin:window|hide", true, true, false},             {"plugin:window|start_dragging", true, false, false},
      {"plugin:window|start_resize_dragging", true, false, false}, {"plugin:window|set_focus", false, false, false},
      {"plugin:window|close", false, false, false},          {"plugin:event|emit", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework_operation_granted("overlay", c.operation), c.overlay) << c.operation;
    EXPECT_EQ(framework_operation_granted("settings", c.operation), c.settings) << c.operation;
    EXPECT_EQ(framework_operation_granted("practice", c.operation), c.practice) << c.operation;
    EXPECT_FALSE(framework_operation_granted("elsewhere", c.operation));
  }
}

TEST(WindowOperations, RefusedOperationsLeaveTheWindowAlone) {
  platform::memory::MemoryWindow practice(spec_of("practice"), platform::memory::default_monitor());
  // Empties the record, so the check for no operations below counts just the refused calls.
  practice.clear_operations();
  auto moved = run_window_operation(practice, "plugin:window|set_position", {{"position", {{"x", 5}, {"y", 6}}}});
  EXPECT_EQ(moved.error(), "Command plugin:window|set_position not allowed by ACL");
  EXPECT_EQ(run_window_operation(practice, "plugin:window|set_focus", {}).error(),
            "Command plugin:window|set_focus not allowed by ACL");
  EXPECT_TRUE(practice.operations().empty());
  // Reading the position is granted to practice. It is still 0,0 and not 5,6, so the refused move
  // had no effect.
  EXPECT_EQ(*run_window_operation(practice, "plugin:window|outer_position", {}), (nlohmann::json{{"x", 0}, {"y", 0}}));

  platform::memory::MemoryWindow overlay(spec_of("overlay"), platform::memory::default_monitor());
  EXPECT_TRUE(run_window_operation(overlay, "plugin:window|start_resize_dragging", {{"direction", "SouthWest"}}));
  // The grant alone is not enough: Up is not an accepted direction, so the call fails although
  // overlay may start a resize.
  EXPECT_FALSE(run_window_operation(overlay, "plugin:window|start_resize_dragging", {{"direction", "Up"}}));
  EXPECT_TRUE(run_window_operation(overlay, "plugin:window|set_position", {{"position", {{"x", 7}, {"y", 8}}}}));
  EXPECT_EQ(overlay.state().position, (platform::Point{7, 8}));
  // The record holds the operation with its arguments, so this shows that the window was really
  // asked to move.
  EXPECT_EQ(overlay.operations().back(), "set_position(7,8)");
}

TEST(AppConfig, WindowsAndPolicyAsBuilt) {
  auto config = parse_app_config(application_configuration_document());
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->version, "0.2.51");
  EXPECT_EQ(config->identifier, "com.mirtoai.desktop");
  // ASSERT, because the two windows are indexed below. The practice window is not among the
  // configured ones.
  ASSERT_EQ(config->windows.size(), 2u);
  const auto& overlay = config->windows[0];
  EXPECT_EQ(overlay.label, "overlay");
  EXPECT_EQ(overlay.url, "index.html");
  EXPECT_EQ(overlay.width * 1000 + overlay.height, 680 * 1000 + 360);
  EXPECT_EQ(overlay.min_width, 480);
  EXPECT_EQ(overlay.max_height, 900);
  EXPECT_FALSE(overlay.decorations);
  EXPECT_TRUE(overlay.transparent && overlay.always_on_top && overlay.skip_taskbar);
  EXPECT_FALSE(overlay.focus || overlay.visible || overlay.maximized);
  const auto& settings = config->windows[1];
  EXPECT_EQ(settings.label, "settings");
  EXPECT_TRUE(settings.maximized && settings.decorations && settings.focus);
  // max_width is optional, and settings leaves it unset, so its width has no upper limit.
  EXPECT_FALSE(settings.max_width.has_value() || settings.visible);
  // The configured policy has no script-src. page_csp adds it when a page is served, so a change
  // here also affects the policy checks of the page serving tests.
  EXPECT_EQ(config->csp,
            "default-src 'self'; connect-src ipc:; img-src 'self' data:; media-src 'self' blob:; style-src 'self' "
            "'unsafe-inline'; font-src 'self'");
  const auto document = nlohmann::json::parse(application_configuration_document());
  // Pins the length of the key text, not its content.
  EXPECT_EQ(document["plugins"]["updater"]["pubkey"].get<std::string>().size(), 152u);
  EXPECT_TRUE(document["plugins"]["updater"]["requireSignedVersion"].get<bool>());
}

}  // namespace
}  // namespace parlune::lib
