/*
 * Checks the geometry of the docked tab and of the default overlay layout, then docking, undocking
 * and resetting on a set-up desktop. The geometry functions are pure and run from tables. The
 * docking tests watch the overlay window, the dock state, the window mode and the events together,
 * because docking changes all four and a failure has to put them back in step.
 */
#include "os/overlay_dock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "lib/error_conversions.h"
#include "os/window.h"
#include "support/desktop_fixture.h"

namespace parlune::os {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// The tab measures 28 by 64 times the scale and goes to the edge nearer the overlay's centre. At
// 620 with width 680 the centre is 960, not below half of 1920, so it goes right, at 1920 - 28 =
// 1892. At scale 1.5 it is 42 wide and starts at 1878. The height is clamped to the work area:
// 2000 becomes 1040 - 64 = 976.
TEST(DockedTab, EdgeSizeAndPlace) {
  const Rect work{{0, 0}, {1920, 1040}};
  const struct {
    Point position;
    std::uint32_t width;
    double scale;
    Rect tab;
    bool left;
  } cases[] = {
      {{620, 100}, 680, 1.0, {{1892, 100}, {28, 64}}, false},
      {{620, 100}, 679, 1.0, {{0, 100}, {28, 64}}, true},  // centre 959 < 960
      {{620, 100}, 680, 1.5, {{1878, 100}, {42, 96}}, false},
      {{620, 100}, 680, 1.25, {{1885, 100}, {35, 80}}, false},
      {{0, -50}, 680, 1.0, {{0, 0}, {28, 64}}, true},
      {{0, 2000}, 680, 1.0, {{0, 976}, {28, 64}}, true},
  };
  for (const auto& c : cases) {
    const auto tab = docked_tab_rect(work, c.position, c.width, c.scale);
    EXPECT_EQ(tab.rect, c.tab) << c.position.x << "," << c.position.y << " @" << c.scale;
    EXPECT_EQ(tab.left_edge, c.left);
  }
}

// Width and height are in logical units, the position in physical pixels. At scale 2 the 680 units
// cover 1360 pixels, so x is (3840 - 1360) / 2 = 1240. A work area smaller than the default
// shrinks the overlay to fit, and a scale of zero or NaN counts as 1.
TEST(DefaultLayout, CentredAtTheTopOfTheWorkArea) {
  const struct {
    Rect work;
    double scale;
    Point position;
    double width, height;
  } cases[] = {
      {{{0, 0}, {1920, 1040}}, 1.0, {620, 0}, 680, 360},  {{{100, 40}, {600, 300}}, 1.0, {100, 40}, 600, 300},
      {{{0, 0}, {1920, 1040}}, 0.0, {620, 0}, 680, 360},  {{{0, 0}, {1920, 1040}}, std::nan(""), {620, 0}, 680, 360},
      {{{0, 0}, {3840, 2080}}, 2.0, {1240, 0}, 680, 360},
  };
  for (const auto& c : cases) {
    const auto layout = default_overlay_layout(c.work, c.scale);
    EXPECT_EQ(layout.position, c.position);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
  }
}

class Docking : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.set_up());
    // This place and size differ from the default layout and from the tab, so a restored overlay
    // cannot be mistaken for either.
    ASSERT_TRUE(overlay().set_position({300, 200}));
    ASSERT_TRUE(overlay().set_size({700, 400}));
  }
  platform::memory::MemoryWindow& overlay() { return desktop.window("overlay"); }
  std::size_t count(const char* name) {
    std::size_t n = 0;
    for (const auto& event : desktop.app().events()) n += event.name == name;
    return n;
  }
  testing::SetUpDesktop desktop;
};

TEST_F(Docking, DockAndUndockRestoreTheOverlay) {
  desktop.session().window_mode.lock()->mode.hidden = true;
  auto docked = dock_overlay(desktop.app(), desktop.session(), true);
  ASSERT_TRUE(docked);
  // The second value is the left edge: the overlay's centre is 300 + 700 / 2 = 650, in the left
  // half of the screen.
  EXPECT_EQ(*docked, (OverlayDockState{true, true}));
  EXPECT_EQ(overlay().state().size, (Size{28, 64}));
  EXPECT_EQ(overlay().state().limits, kDockedLimits);
  EXPECT_TRUE(desktop.session().window_mode.lock()->docked);
  EXPECT_EQ(count("overlay-dock-changed"), 1u);
  // The empty task lets work already queued on the UI finish before the window is looked at.
  rt::run_on_ui(desktop.windows().ui(), [] {});
  EXPECT_TRUE(overlay().state().visible) << "a docked tab always shows";
  EXPECT_TRUE(desktop.session().window_mode.lock()->mode.hidden);

  // Docking again reports the same state without a second event. It must not save the tab's bounds
  // as the ones to restore, or the undocking below would fail.
  EXPECT_EQ(*dock_overlay(desktop.app(), desktop.session(), true), (OverlayDockState{true, true}));
  EXPECT_EQ(count("overlay-dock-changed"), 1u);

  auto undocked = dock_overlay(desktop.app(), desktop.session(), false);
  EXPECT_EQ(*undocked, (OverlayDockState{false, true}));
  EXPECT_EQ(overlay().state().position, (Point{300, 200}));
  EXPECT_EQ(overlay().state().size, (Size{700, 400}));
  EXPECT_EQ(overlay().state().limits, kUndockedLimits);
}

TEST_F(Docking, AFailedPlacementIsUndone) {
  overlay().fail("set_size", "no resizing");
  auto docked = dock_overlay(desktop.app(), desktop.session(), true);
  EXPECT_EQ(docked.error(), lib::window_error("no resizing"));
  // The docked flag is kept in two places, the dock state and the window mode. Both have to go
  // back, and the last event tells listeners the same.
  EXPECT_FALSE(desktop.session().overlay_dock.lock()->docked);
  EXPECT_FALSE(desktop.session().window_mode.lock()->docked);
  EXPECT_EQ(desktop.app().events().back().payload.dump(), R"({"docked":false,"leftEdge":true})");
}

TEST_F(Docking, ResetUndocksAndShowsTheOverlayAtItsDefaultPlace) {
  ASSERT_TRUE(dock_overlay(desktop.app(), desktop.session(), true));
  auto mode = reset_overlay_layout(desktop.app(), desktop.session());
  ASSERT_TRUE(mode);
  EXPECT_FALSE(mode->clickThrough || mode->hidden);
  EXPECT_EQ(overlay().state().position, (Point{620, 0}));
  EXPECT_EQ(overlay().state().size, (Size{680, 360}));
  EXPECT_EQ(desktop.app().events().back().name, "overlay-layout-reset");
  // Visibility is read on the UI, behind the work that shows the overlay.
  EXPECT_TRUE(rt::run_on_ui(desktop.windows().ui(), [&] { return overlay().state().visible; }));
}

TEST_F(Docking, NoMonitorAtAll) {
  // Both sources have to be empty to reach the error: the overlay's own monitor and the primary
  // one.
  overlay().set_monitor(std::nullopt);
  desktop.windows().set_primary_monitor(std::nullopt);
  EXPECT_EQ(dock_overlay(desktop.app(), desktop.session(), true).error(),
            lib::plain_error(lib::ErrorKind::MonitorMissing, "error.window"));
  EXPECT_EQ(reset_overlay_layout(desktop.app(), desktop.session()).error(),
            lib::plain_error(lib::ErrorKind::MonitorMissing, "error.window"));
}

}  // namespace
}  // namespace parlune::os
