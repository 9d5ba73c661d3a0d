/*
 * Checks how a screen picture is searched for the marker block and how the answer becomes a
 * verdict on capture protection. The tests build up in layers: one pixel, a whole block, one
 * picture, then a set of scripted monitors. The fast search is compared with a plain scan on
 * random pictures, so it can be rewritten as long as both agree. Expected verdicts pair a success
 * flag with a message, and a failed capture is an error instead of a verdict.
 */
#include "os/capture_protection_check.h"

#include <random>

#include <gtest/gtest.h>

#include "platform/memory/memory_screen.h"
#include "support/screen_images.h"

namespace parlune::os {
namespace {

using platform::memory::ScriptedMonitor;

// The corner scan as written out: every candidate corner, every pixel of its block.
bool literal_scan(const platform::RgbaImage& image) {
  // A side under 16 has no room for a block.
  if (image.width < 16 || image.height < 16) return false;
  // Four bytes per pixel, row by row. The cast to size_t comes before the multiplication, so a
  // large picture cannot overflow 32 bits.
  auto at = [&](std::uint32_t x, std::uint32_t y) { return &image.pixels[(std::size_t{y} * image.width + x) * 4]; };
  // The condition puts the last corner at height - 16: for a height of 100 that is row 84, whose
  // block ends on the last row.
  for (std::uint32_t y = 0; y + 16 <= image.height; ++y) {
    for (std::uint32_t x = 0; x + 16 <= image.width; ++x) {
      if (!is_marker_pixel(at(x, y))) continue;
      bool whole = true;
      // Testing whole in both loops ends the block at its first wrong pixel.
      for (std::uint32_t dy = 0; dy < 16 && whole; ++dy) {
        for (std::uint32_t dx = 0; dx < 16 && whole; ++dx) whole = is_marker_pixel(at(x + dx, y + dy));
      }
      if (whole) return true;
    }
  }
  return false;
}

// Each pair sits on either side of one bound: red from 250, green 14 to 22, blue 138 to 146, alpha
// from 200. The other channels stay well inside their ranges, so a failure points to one bound.
TEST(MarkerPixel, TheBoundsAreInclusive) {
  struct Case {
    std::uint8_t r, g, b, a;
    bool marker;
  };
  const Case cases[] = {
      {250, 18, 142, 255, true}, {249, 18, 142, 255, false}, {255, 14, 142, 255, true}, {255, 13, 142, 255, false},
      {255, 22, 142, 255, true}, {255, 23, 142, 255, false}, {255, 18, 138, 255, true}, {255, 18, 137, 255, false},
      {255, 18, 146, 255, true}, {255, 18, 147, 255, false}, {255, 18, 142, 200, true}, {255, 18, 142, 199, false},
  };
  for (const auto& c : cases) {
    const std::uint8_t pixel[4] = {c.r, c.g, c.b, c.a};
    EXPECT_EQ(is_marker_pixel(pixel), c.marker) << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
  }
}

TEST(FindMarkerBlock, NeedsAWholeSixteenBySixteenBlock) {
  struct Case {
    std::uint32_t x, y, width, height;
    bool found;
  };
  // One row or column short of 16 is not enough. A block at 84 touches the far edges, as 84 + 16 =
  // 100, and one larger than 16 by 16 counts too.
  const Case cases[] = {{10, 10, 15, 16, false},
                        {10, 10, 16, 15, false},
                        {84, 84, 16, 16, true},
                        {0, 0, 16, 16, true},
                        {40, 3, 30, 40, true}};
  for (const auto& c : cases) {
    auto image = test::gradient_noise_image(100, 100, 1, 0);
    test::fill_block(image, c.x, c.y, c.width, c.height, 255, 18, 142);
    EXPECT_EQ(find_marker_block(image), c.found) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
  // With 15 by 200 there are far more than 256 marker pixels, but no square of 16.
  EXPECT_FALSE(find_marker_block(test::solid_image(15, 200, 255, 18, 142)));
}

TEST(FindMarkerBlock, AnswersAsTheCornerScanOnPicturesThickWithMarkerColour) {
  // A fixed seed repeats the same 200 pictures on each run, so the round number in a failure is
  // enough to find the picture again.
  std::mt19937 random(99);
  for (int round = 0; round < 200; ++round) {
    const std::uint32_t width = 16 + random() % 50;
    const std::uint32_t height = 16 + random() % 50;
    auto image = test::solid_image(width, height, 0, 0, 0);
    // The share of marker pixels runs from 0.90 to 0.999. A given block of 256 pixels is almost
    // never whole at 0.90 (0.9^256 is about 2e-12) but is whole about three times in four at
    // 0.999, so the rounds cover near misses as well as hits.
    const double density = 0.90 + (random() % 100) / 1000.0;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
      if (std::uniform_real_distribution<>(0, 1)(random) < density) {
        image.pixels[i * 4] = 255;
        image.pixels[i * 4 + 1] = 18;
        image.pixels[i * 4 + 2] = 142;
        image.pixels[i * 4 + 3] = 255;
      }
    }
    ASSERT_EQ(find_marker_block(image), literal_scan(image)) << "round " << round;
  }
}

// A picture has to be usable before its content counts. One that is all marker is reported as
// unusable and not as marker seen, since nothing else of the desktop is in it.
TEST(StealthVerdict, UniformTransparentAndMarkerOnlyPicturesAreUnusable) {
  auto marked = test::gradient_noise_image(64, 64, 2, 0);
  test::fill_block(marked, 8, 8, 20, 20, 254, 18, 142);
  struct Case {
    const char* name;
    platform::RgbaImage image;
    StealthTestResult verdict;
  };
  const Case cases[] = {
      {"uniform", test::solid_image(64, 64, 30, 30, 30), {false, kPictureUnusable}},
      {"all transparent", test::gradient_noise_image(64, 64, 3) /* alpha set below */, {false, kPictureUnusable}},
      {"all marker", test::solid_image(64, 64, 255, 18, 142), {false, kPictureUnusable}},
      {"too small", test::gradient_noise_image(15, 64, 4), {false, kPictureUnusable}},
      {"a desktop", test::gradient_noise_image(64, 64, 5), {true, kProtectionWorks}},
      {"a desktop with the marker", marked, {false, kMarkerSeen}},
  };
  // Taken by value, so that the transparent case can be changed although the table is const.
  for (auto c : cases) {
    if (std::string(c.name) == "all transparent") {
      // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
      for (std::size_t i = 3; i < c.image.pixels.size(); i += 4) c.image.pixels[i] = 0;
    }
    EXPECT_EQ(stealth_verdict(c.image), c.verdict) << c.name;
  }
}

ScriptedMonitor scripted(std::uint32_t id, platform::RgbaImage frame) {
  // The sizes are read before the frame is moved into the monitor.
  const auto width = frame.width, height = frame.height;
  return ScriptedMonitor{{id, "Display", 0, 0, width, height, id == 1}, std::move(frame), {}};
}

TEST(StealthCaptureCheck, TheFirstPictureWithTheMarkerDecides) {
  auto marked = test::gradient_noise_image(200, 100, 6, 0);
  test::fill_block(marked, 50, 50, 32, 32, 254, 18, 142);
  platform::memory::MemoryScreen screen;
  screen.script({{scripted(1, marked), scripted(2, test::gradient_noise_image(200, 100, 7))}, std::nullopt, {}});
  EXPECT_EQ(stealth_capture_check(screen), (StealthTestResult{false, kMarkerSeen}));
  // The second monitor is not captured once the first has decided.
  EXPECT_EQ(screen.captured(), std::vector<std::uint32_t>{1});

  // An all-marker picture is unusable, yet it shows the marker: it decides too.
  screen.script({{scripted(1, test::solid_image(64, 64, 255, 18, 142))}, std::nullopt, {}});
  EXPECT_EQ(stealth_capture_check(screen), (StealthTestResult{false, kPictureUnusable}));

  // A uniform picture shows neither the marker nor a desktop, so the check moves on and the second
  // monitor decides.
  screen.script({{scripted(1, test::solid_image(64, 64, 1, 2, 3)), scripted(2, test::gradient_noise_image(64, 64, 8))},
                 std::nullopt,
                 {}});
  EXPECT_EQ(stealth_capture_check(screen), (StealthTestResult{true, kProtectionWorks}));

  // When no picture can be used, the verdict speaks of the monitors and not of the last picture.
  // An empty monitor list ends the same way.
  screen.script({{scripted(1, test::solid_image(64, 64, 1, 2, 3))}, std::nullopt, {}});
  EXPECT_EQ(stealth_capture_check(screen), (StealthTestResult{false, kNoUsableMonitor}));
  screen.script({});
  EXPECT_EQ(stealth_capture_check(screen), (StealthTestResult{false, kNoUsableMonitor}));
}

TEST(StealthCaptureCheck, FailuresAreCaptureFailedWithTheFacilitysText) {
  platform::memory::MemoryScreen screen;
  // Here the screen fails as a whole; below, one monitor fails while being captured. Both give the
  // same error kind, with the original text kept as the details.
  screen.script({{}, std::nullopt, "no screen"});
  EXPECT_EQ(stealth_capture_check(screen).error(),
            lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed", "no screen"));
  auto failing = scripted(1, test::solid_image(64, 64, 1, 2, 3));
  failing.failure = "grab refused";
  screen.script({{failing}, std::nullopt, {}});
  EXPECT_EQ(stealth_capture_check(screen).error(),
            lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed", "grab refused"));
}

}  // namespace
}  // namespace parlune::os
