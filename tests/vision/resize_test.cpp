/*
 * Checks how a picture is fitted to a longest side, resampled to that size and stripped of its
 * alpha. The fitted sizes are compared with literal numbers, and the Pillow comparison then relies
 * on the same fitting function for the size it asks for. Pixel values are held to within one step
 * of Pillow's, while splitting the work into bands must not change a single byte. The Pillow
 * comparison needs /usr/bin/python3 with Pillow installed; the other tests build their inputs in
 * memory.
 */
#include "vision/resize.h"

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/screen_images.h"
#include "support/temp_dir.h"

namespace parlune::vision {
namespace {

TEST(FitLongestSide, KeepsOrScalesTheLongerSide) {
  struct Case {
    std::uint32_t width, height, max_side, want_width, want_height;
  };
  // A longer side above the limit becomes the limit and the other side shrinks by the same ratio:
  // 2160 * 2048 / 3840 = 1152. For 5000x1 at 768 the short side works out at about 0.15, which
  // rounding alone would make 0, so it is raised to 1.
  const Case cases[] = {
      {3840, 2160, 2048, 2048, 1152},                            // landscape
      {1080, 1920, 1536, 864, 1536},                             // portrait
      {1, 5000, 768, 1, 768},                                    // the short side never reaches 0
      {5000, 1, 768, 768, 1},         {100, 50, 2048, 100, 50},  // kept
      {2048, 2048, 2048, 2048, 2048},                            // equal to the limit: kept
      {3000, 3000, 1024, 1024, 1024},                            // square
      {4000, 3, 800, 800, 1},                                    // 0.6 rounds up to 1
      {1000, 5, 100, 100, 1},                                    // 0.5 rounds away from zero
      {1000, 15, 100, 100, 2},                                   // 1.5 rounds away from zero
      {1000, 25, 100, 100, 3},                                   // 2.5 too, not to the even 2
  };
  for (const auto& c : cases) {
    const auto size = fit_longest_side(c.width, c.height, c.max_side);
    EXPECT_EQ(size.width, c.want_width) << c.width << "x" << c.height << " at " << c.max_side;
    EXPECT_EQ(size.height, c.want_height) << c.width << "x" << c.height << " at " << c.max_side;
  }
}

// Pillow's bilinear resize of the same pixels, through its own process.
platform::RgbaImage pillow_resize(const platform::RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  test::TempDir folder;
  const auto in = folder.path() / "in.rgba";
  const auto out = folder.path() / "out.rgba";
  test::write_file(in, std::string(image.pixels.begin(), image.pixels.end()));
  // With -c, Python puts "-c" in sys.argv[0], so the two paths are argv[1] and argv[2], and the
  // slice 3:7 picks up the four sizes. The order must match the argument list passed to
  // run_program.
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "w, h, nw, nh = map(int, sys.argv[3:7])\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "img = Image.frombytes('RGBA', (w, h), data).resize((nw, nh), Image.Resampling.BILINEAR)\n"
      "open(sys.argv[2], 'wb').write(img.tobytes())\n";
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns an image. A failed run is recorded and the code below still goes on to
  // read the output file.
  EXPECT_TRUE(
      test::run_program({"/usr/bin/python3", "-c", script, in.string(), out.string(), std::to_string(image.width),
                         std::to_string(image.height), std::to_string(width), std::to_string(height)}));
  const std::string bytes = test::read_file(out);
  return platform::RgbaImage{width, height, platform::RgbaImage::Pixels(bytes.begin(), bytes.end())};
}

TEST(ResizeScreenshot, MatchesPillowsBilinearResizeWithinOne) {
  struct Case {
    std::uint32_t width, height, max_side;
  };
  // 1001x334 at 999 becomes 999x333, so an output row has 3996 bytes: 249 blocks of 16 and 12
  // bytes over.
  const Case cases[] = {
      {3840, 2160, 2048}, {1080, 1920, 1536},
      {1, 5000, 768},     {3, 5, 2},  // windows as wide as the picture: the taps cannot be paired
      {1001, 334, 999},               // weights near 1, rows not a multiple of 16 bytes
  };
  // Each case takes the next seed, so inserting a case changes the noise in those after it.
  std::uint32_t seed = 7;
  for (const auto& c : cases) {
    const auto image = test::gradient_noise_image(c.width, c.height, seed++);
    auto resized = resize_screenshot(image, c.max_side);
    ASSERT_TRUE(resized) << display(resized.error());
    const auto size = fit_longest_side(c.width, c.height, c.max_side);
    // The sizes must agree before the pixels are compared. A failed ASSERT ends the whole test,
    // leaving later cases unrun, whereas the EXPECT on the difference lets them continue.
    ASSERT_EQ(resized->width, size.width);
    ASSERT_EQ(resized->height, size.height);
    const auto difference = test::max_channel_difference(*resized, pillow_resize(image, size.width, size.height));
    ASSERT_TRUE(difference.has_value());
    EXPECT_LE(*difference, 1) << c.width << "x" << c.height;
  }
}

// Each output row is made from its own input rows whichever band makes it;
// a see-through row in the last band still has the whole output's alpha
// taken back out.
TEST(ResizeInBands, EveryBandCountGivesTheBytesOfOneBand) {
  struct Case {
    std::uint32_t width, height, to_width, to_height;
    const char* what;
  };
  const Case cases[] = {
      {3840, 2160, 2048, 1152, "a 4K screen"},
      {1001, 333, 999, 167, "odd heights"},
      {40, 7, 20, 3, "fewer output rows than bands"},
      {4000, 1, 800, 1, "one row"},
      {640, 481, 320, 481, "the height kept"},
      {641, 480, 641, 241, "the width kept"},
      {64, 48, 64, 48, "the size kept"},
  };
  std::uint32_t seed = 11;
  for (const auto& c : cases) {
    auto image = test::gradient_noise_image(c.width, c.height, seed++);
    // Seven eighths of the way down lies past 6/7, where the last of seven equal bands would
    // start. Integer division keeps the row inside small pictures: height 7 gives row 6, and
    // height 1 gives row 0.
    test::fill_block(image, 0, c.height * 7 / 8, c.width / 2 + 1, 1, 200, 40, 90, 100);
    const platform::Size size{c.to_width, c.to_height};
    const auto one_band = resize_in_bands(image, size, 1);
    // The single-band result is the reference for the others, so its size is checked first;
    // otherwise results that were all empty would still agree.
    ASSERT_EQ(one_band.pixels.size(), std::size_t{c.to_width} * c.to_height * 4) << c.what;
    for (const std::uint32_t bands : {2u, 3u, 4u, 7u}) {
      EXPECT_TRUE(resize_in_bands(image, size, bands) == one_band) << c.what << ", " << bands << " bands";
    }
  }
}

TEST(ResizeScreenshot, AKeptSizeIsAnExactCopy) {
  // 1281 is below the limit of 2048, so no resampling is due and equality can be exact, with no
  // tolerance.
  const auto image = test::gradient_noise_image(1281, 720, 3);
  auto resized = resize_screenshot(image, 2048);
  ASSERT_TRUE(resized);
  EXPECT_EQ(*resized, image);
}

TEST(ResizeScreenshot, TransparentPixelsLendNoColour) {
  // Both pixels merge into one. Weighted by alpha, the colour is pure red; a plain average of the
  // channels would give about 128 red and 128 green.
  platform::RgbaImage image{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};  // opaque red, transparent green
  auto resized = resize_screenshot(image, 1);
  ASSERT_TRUE(resized);
  ASSERT_EQ(resized->pixels.size(), 4u);
  EXPECT_EQ(resized->pixels[0], 255);
  EXPECT_EQ(resized->pixels[1], 0);
  EXPECT_EQ(resized->pixels[2], 0);
  // The mean alpha is 255 / 2 = 127.5, so the tolerance accepts rounding either way.
  EXPECT_NEAR(resized->pixels[3], 128, 1);
}

TEST(ResizeScreenshot, APictureWhosePixelsDoNotMatchItsSizeIsAResizeError) {
  // A 4x4 RGBA picture needs 4 * 4 * 4 = 64 bytes. The mismatch must come back as an error value,
  // not as a picture.
  platform::RgbaImage image{4, 4, platform::RgbaImage::Pixels(10)};
  auto resized = resize_screenshot(image, 2);
  ASSERT_FALSE(resized);
  EXPECT_EQ(resized.error().kind, ScreenCaptureError::Kind::Resize);
}

TEST(RgbaToRgb, DropsAlphaAndAnyPartialPixel) {
  // Ten bytes make two whole pixels, whose alphas 0 and 255 are both dropped without altering the
  // colours; the trailing 7 and 8 yield nothing.
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 0, 4, 5, 6, 255, 7, 8};
  EXPECT_EQ(rgba_to_rgb(rgba), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace parlune::vision
