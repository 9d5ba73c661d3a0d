/*
 * Checks which monitor a capture takes and what the blocking capture makes of the picture. A
 * MemoryScreen plays a scripted set of monitors, a cursor position and failures, and records the
 * ids it captured, so no real display is needed. The first test works on the raw image and the
 * displayed error; the second goes one layer up, to the encoded result and the application error.
 */
#include "vision/capture.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_screen.h"
#include "support/screen_images.h"

namespace parlune::vision {
namespace {

using platform::memory::ScreenScript;
using platform::memory::ScriptedMonitor;

// Builds a monitor from its id and its place on the desktop. The remaining two members stay empty;
// a case that needs a failing capture sets failure itself.
ScriptedMonitor monitor(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                        bool primary = false) {
  return ScriptedMonitor{{id, "Display " + std::to_string(id), x, y, width, height, primary}, {}, {}};
}

// Two side by side, the second primary: 1 at (0, 0) and 2 at (1920, 0), both 1920 x 1080.
ScreenScript two_monitors(std::optional<platform::Point> cursor) {
  // The primary is listed second on purpose of the cases below: falling back to the primary gives
  // 2, while taking the first in the list would give 1.
  return ScreenScript{{monitor(1, 0, 0, 1920, 1080), monitor(2, 1920, 0, 1920, 1080, true)}, cursor, {}};
}

// The order of choice is the given id, then the monitor under the cursor, then the primary, then
// the first listed. A given id that does not exist is an error and does not fall back.
TEST(CaptureMonitorImage, ChoosesTheMonitorAsGivenOrUnderTheCursor) {
  struct Case {
    const char* name;
    ScreenScript script;
    std::optional<std::uint32_t> given;
    std::optional<std::uint32_t> captured;  // none: the capture fails
    std::string error = {};
  };
  ScreenScript no_primary{{monitor(5, 0, 0, 800, 600), monitor(6, 800, 0, 800, 600)}, std::nullopt, {}};
  ScreenScript failing_capture = two_monitors(platform::Point{10, 10});
  failing_capture.monitors[0].failure = "the picture could not be read";
  // The right edge lies at 2147483600 + 100 = 2147483700, past the largest 32-bit signed value,
  // 2147483647. The cursor is inside the monitor, which is found only if the edge is computed
  // without overflow.
  ScreenScript far_right{{monitor(1, 0, 0, 1920, 1080, true), monitor(9, 2'147'483'600, 0, 100, 1080)},
                         platform::Point{2'147'483'647, 5},
                         {}};
  // Right and bottom edges are exclusive: x = 1919 belongs to monitor 1 and x = 1920 to monitor 2,
  // while y = 1080 is below both, so the primary is taken.
  const Case cases[] = {
      {"a given id", two_monitors(platform::Point{10, 10}), 2, 2},
      {"a given id that no monitor has", two_monitors(platform::Point{10, 10}), 7, std::nullopt,
       "Failed to capture screen: Monitor with id 7 not found"},
      {"the cursor on the second", two_monitors(platform::Point{2500, 500}), std::nullopt, 2},
      {"the cursor on the first's right edge", two_monitors(platform::Point{1919, 1079}), std::nullopt, 1},
      {"the cursor just past the first's right edge", two_monitors(platform::Point{1920, 0}), std::nullopt, 2},
      {"the cursor below every monitor", two_monitors(platform::Point{100, 1080}), std::nullopt, 2},
      {"no cursor", two_monitors(std::nullopt), std::nullopt, 2},
      {"no primary, no cursor", no_primary, std::nullopt, 5},
      {"no displays", ScreenScript{}, std::nullopt, std::nullopt, "No displays or monitors detected"},
      {"the enumeration fails", ScreenScript{{}, std::nullopt, "no screen"}, std::nullopt, std::nullopt,
       "Failed to capture screen: no screen"},
      {"the capture fails", failing_capture, std::nullopt, std::nullopt,
       "Failed to capture screen: the picture could not be read"},
      {"a monitor at the end of the coordinate range", far_right, std::nullopt, 9},
  };
  for (const auto& c : cases) {
    // A new screen for each case, so captured() lists what this case alone did.
    platform::memory::MemoryScreen screen;
    screen.script(c.script);
    auto image = capture_monitor_image(screen, c.given);
    if (c.captured) {
      ASSERT_TRUE(image) << c.name << ": " << display(image.error());
      EXPECT_EQ(screen.captured(), std::vector<std::uint32_t>{*c.captured}) << c.name;
    } else {
      ASSERT_FALSE(image) << c.name;
      EXPECT_EQ(display(image.error()), c.error) << c.name;
      // An unknown id must be refused before any picture is taken.
      if (c.given) {
        EXPECT_TRUE(screen.captured().empty()) << c.name;
      }
    }
  }
}

TEST(CaptureScreenBlocking, EncodesTheFrameOrReportsCaptureFailed) {
  platform::memory::MemoryScreen screen;
  auto frame = test::gradient_noise_image(1920, 1080, 4);
  ASSERT_TRUE(screen.set_frame(1, frame));
  auto standard = capture_screen_blocking(screen, std::nullopt, false);
  ASSERT_TRUE(standard);
  EXPECT_EQ(standard->format, "jpeg");
  EXPECT_EQ(standard->width, 1920u);
  auto managed = capture_screen_blocking(screen, std::nullopt, true);
  ASSERT_TRUE(managed);
  // The managed capture shrinks 1920 x 1080 by 0.8 to 1536 x 864; the standard one above keeps the
  // full width.
  EXPECT_EQ(managed->width, 1536u);
  EXPECT_EQ(managed->height, 864u);

  auto missing = capture_screen_blocking(screen, 7, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed",
                                                 "Failed to capture screen: Monitor with id 7 not found"));
}

}  // namespace
}  // namespace parlune::vision
