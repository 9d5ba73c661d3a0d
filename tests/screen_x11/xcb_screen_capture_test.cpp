/*
 * Captures a real X screen on which a known picture is painted and compares the pixels, once
 * through shared memory and once through the core request. The plain tests cover exact pixels, the
 * lifetime of the shared segment and the refusal of an outside area. The fixture splits the screen
 * into two monitors with xrandr and moves the cursor with xdotool, so these tests need a running X
 * server and both programs.
 */
#include "platform/linux/xcb_screen_capture.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "os/capture_protection_check.h"
#include "support/process.h"
#include "support/screen_images.h"
#include "support/x_painted_screen.h"
#include "vision/capture.h"

namespace parlune::platform::linux_desktop {
namespace {

// A gradient, a window painted (10, 200, 30) and in it a 32 x 32 block of the marker's colour.
RgbaImage desktop_picture() {
  auto picture = test::gradient_noise_image(1920, 1080, 5, 0);
  // The window spans x 400 to 719 and y 300 to 499, so the 32 x 32 block at (500, 380) lies wholly
  // inside it.
  test::fill_block(picture, 400, 300, 320, 200, 10, 200, 30);
  test::fill_block(picture, 500, 380, 32, 32, 254, 18, 142);
  return picture;
}

// The shared-memory segments this process created that still exist.
int own_segments() {
  // With -p, ipcs lists the segment id, the owner and the creator's process id as its first three
  // columns. If the program gives no output, the count is 0.
  const auto listing = test::program_output({"ipcs", "-m", "-p"}).value_or("");
  std::istringstream lines(listing);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, owner, creator;
    // Header lines drop out here because their third word is not this process's id.
    if (fields >> id >> owner >> creator && creator == std::to_string(getpid())) ++count;
  }
  return count;
}

// Copies the top left part of the picture row by row; width and height must not exceed those of
// the picture.
RgbaImage crop(const RgbaImage& picture, std::uint32_t width, std::uint32_t height) {
  RgbaImage part{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are found by the full picture's width, four bytes a pixel: in a picture 1920 wide, row
    // 1 starts at byte 7680.
    const auto* row = &picture.pixels[std::size_t{y} * picture.width * 4];
    part.pixels.insert(part.pixels.end(), row, row + std::size_t{width} * 4);
  }
  return part;
}

// A small monitor first, then the whole screen, so that the kept segment must grow.
TEST(XcbScreenCapture, CapturesExactOpaquePixelsThroughSharedMemoryAndTheCoreRequest) {
  const auto picture = desktop_picture();
  test::PaintedScreen painted(picture);
  for (const bool shared : {true, false}) {
    const char* path = shared ? "MIT-SHM" : "core GetImage";
    {
      XcbScreenCapture screen(XcbCaptureOptions{std::nullopt, shared});
      // 641 x 359 needs 920476 bytes at four a pixel, the full screen 8294400, so the second
      // capture cannot fit in a segment sized for the first.
      auto corner = screen.capture(ScreenMonitor{9, "corner", 0, 0, 641, 359, false});
      ASSERT_TRUE(corner) << corner.error();
      EXPECT_EQ(*corner, crop(picture, 641, 359)) << path;

      auto monitors = screen.monitors();
      ASSERT_TRUE(monitors) << monitors.error();
      ASSERT_EQ(monitors->size(), 1u);
      EXPECT_EQ(monitors->front().width, 1920u);
      EXPECT_EQ(monitors->front().height, 1080u);
      // The second grab has the same size as the first and so runs with a segment that is already
      // large enough.
      for (int grab = 0; grab < 2; ++grab) {
        auto image = screen.capture(monitors->front());
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width, 1920u);
        EXPECT_EQ(image->height, 1080u);
        EXPECT_EQ(test::max_channel_difference(*image, picture), 0) << path;
        EXPECT_TRUE(os::find_marker_block(*image));
      }
      // One segment, already removed, lives as long as the capture object.
      EXPECT_EQ(own_segments(), shared ? 1 : 0) << path;
    }
    // The capture object has just left its scope and must have taken its segment with it.
    EXPECT_EQ(own_segments(), 0) << path;
  }
}

TEST(XcbScreenCapture, AMonitorOutsideTheScreenIsRefused) {
  XcbScreenCapture screen;
  // Columns of a 1920 wide screen run from 0 to 1919, so this monitor begins just past the right
  // edge.
  auto image = screen.capture(ScreenMonitor{5, "beyond", 1920, 0, 100, 100, false});
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error(), "monitor lies outside the screen");
}

// Two monitors on one screen: the left half (primary) shows red, the right blue.
class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = test::solid_image(1920, 1080, 220, 30, 30);
    test::fill_block(picture_, 960, 0, 960, 1080, 30, 30, 220);
    painted_.emplace(picture_);
    // The leading asterisk makes this monitor the primary one. The geometry gives pixels and
    // millimetres for each side, then the offset.
    ASSERT_TRUE(test::run_program({"xrandr", "--setmonitor", "*left", "960/254x1080/286+0+0", "screen"}));
    // Only 540 high, so the area from x 960 and y 540 downwards belongs to no monitor. The last
    // test step relies on that gap.
    ASSERT_TRUE(test::run_program({"xrandr", "--setmonitor", "right", "960/254x540/143+960+0", "none"}));
  }
  // The monitors live in the X server and would outlast this test. Results are ignored so that a
  // failed first removal does not prevent the second.
  void TearDown() override {
    (void)test::run_program({"xrandr", "--delmonitor", "right"});
    (void)test::run_program({"xrandr", "--delmonitor", "left"});
  }

  // The colour at the centre of what the cursor's monitor captured.
  std::string captured_colour(int x, int y, RgbaImage* image = nullptr) {
    // The cursor has to be in place before the capture, since its position picks the monitor.
    EXPECT_TRUE(test::run_program({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}));
    XcbScreenCapture screen;
    auto captured = vision::capture_monitor_image(screen, std::nullopt);
    if (!captured) return display(captured.error());
    if (image) *image = *captured;
    // For a 960 x 1080 capture this is pixel 540 * 960 + 480 = 518880, at byte 2075520.
    const auto* p = &captured->pixels[(std::size_t{captured->height / 2} * captured->width + captured->width / 2) * 4];
    // Comparing the red byte with the blue one is enough, as the halves are (220, 30, 30) and (30,
    // 30, 220).
    return p[0] > p[2] ? "red" : "blue";
  }

  RgbaImage picture_;
  // Optional because painting can start only when SetUp has finished the picture.
  std::optional<test::PaintedScreen> painted_;
};

TEST_F(TwoMonitors, TheCursorChoosesTheMonitor) {
  XcbScreenCapture screen;
  auto monitors = screen.monitors();
  ASSERT_TRUE(monitors);
  ASSERT_EQ(monitors->size(), 2u);
  EXPECT_EQ(monitors->at(0).name, "left");
  EXPECT_EQ(monitors->at(1).name, "right");
  EXPECT_NE(monitors->at(0).id, monitors->at(1).id);
  EXPECT_TRUE(monitors->at(0).primary);
  EXPECT_FALSE(monitors->at(1).primary);

  RgbaImage left;
  EXPECT_EQ(captured_colour(100, 100, &left), "red");
  EXPECT_EQ(left.width, 960u);
  EXPECT_EQ(left.height, 1080u);
  RgbaImage right;
  // x 1500 lies in 960 to 1919 and y 100 in 0 to 539, so the cursor is on the right monitor.
  EXPECT_EQ(captured_colour(1500, 100, &right), "blue");
  EXPECT_EQ(right.width, 960u);
  EXPECT_EQ(right.height, 540u);
  // Below the right monitor lies no monitor: the primary one.
  EXPECT_EQ(captured_colour(1500, 900), "red");
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
