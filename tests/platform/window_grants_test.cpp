/*
 * Checks which framework operations each window label may run. The first test asks the grant
 * lookup directly, label by label. The second runs operations through an in-memory window that
 * records what was done to it, so a refusal can be told from a call that failed but still changed
 * the window.
 */
#include "platform/window_grants.h"

#include <gtest/gtest.h>

#include "platform/memory/window_host.h"
#include "platform/window_operations.h"

namespace parlune::platform {
namespace {

platform::WindowSpec spec_of(const char* label) {
  platform::WindowSpec spec;
  spec.label = label;
  return spec;
}

TEST(WindowPermissions, EachWindowGetsItsGrantsOnly) {
  const struct {
    const char* operation;
    bool overlay, settings, practice;
  } cases[] = {
      {"plugin:window|outer_position", true, true, true},
      {"plugin:window|current_monitor", true, true, true},
      {"plugin:window|set_position", true, true, false},
      {"plugin:window|set_size", true, true, false},
      {"plugin:window|hide", true, true, false},
      {"plugin:window|start_dragging", true, false, false},
      {"plugin:window|start_resize_dragging", true, false, false},
      {"plugin:window|set_focus", false, false, false},
      {"plugin:window|close", false, false, false},
      {"plugin:event|emit", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework_operation_granted("overlay", c.operation), c.overlay) << c.operation;
    EXPECT_EQ(framework_operation_granted("settings", c.operation), c.settings) << c.operation;
    EXPECT_EQ(framework_operation_granted("practice", c.operation), c.practice) << c.operation;
    // A label outside the three known ones is granted none of these operations, not even reading
    // its position.
    EXPECT_FALSE(framework_operation_granted("elsewhere", c.operation));
  }
}

TEST(WindowOperations, RefusedOperationsLeaveTheWindowAlone) {
  platform::memory::MemoryWindow practice(spec_of("practice"), platform::memory::default_monitor());
  // Emptied first, so the check for no operations below speaks only of the two refused calls.
  practice.clear_operations();
  auto moved = run_window_operation(practice, "plugin:window|set_position", {{"position", {{"x", 5}, {"y", 6}}}});
  EXPECT_EQ(moved.error(), "Command plugin:window|set_position not allowed by ACL");
  EXPECT_EQ(run_window_operation(practice, "plugin:window|set_focus", {}).error(),
            "Command plugin:window|set_focus not allowed by ACL");
  EXPECT_TRUE(practice.operations().empty());
  // The same window still answers an operation it is granted, so the refusals above depend on the
  // operation and not on the window as a whole.
  EXPECT_EQ(*run_window_operation(practice, "plugin:window|outer_position", {}), (nlohmann::json{{"x", 0}, {"y", 0}}));

  platform::memory::MemoryWindow overlay(spec_of("overlay"), platform::memory::default_monitor());
  EXPECT_TRUE(run_window_operation(overlay, "plugin:window|start_resize_dragging", {{"direction", "SouthWest"}}));
  // A grant does not make the arguments valid: the overlay may resize by dragging, yet "Up" is
  // refused as a direction where "SouthWest" passes.
  EXPECT_FALSE(run_window_operation(overlay, "plugin:window|start_resize_dragging", {{"direction", "Up"}}));
  EXPECT_TRUE(run_window_operation(overlay, "plugin:window|set_position", {{"position", {{"x", 7}, {"y", 8}}}}));
  EXPECT_EQ(overlay.state().position, (platform::Point{7, 8}));
  EXPECT_EQ(overlay.operations().back(), "set_position(7,8)");
}

}  // namespace
}  // namespace parlune::platform
