/*
 * Checks how a screenshot becomes a data URL: PNG for small pictures, JPEG for large ones or large
 * PNGs, and a JPEG made to fit a length limit for the service. The results are judged by outside
 * means: file_of() extracts the file with Python, and test::identify or a decoder then reports its
 * format, size, quality and pixels. Pictures are generated from seeds, with noise where a file has
 * to be hard to compress.
 */
#include "vision/encode.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_screen.h"
#include "support/process.h"
#include "support/screen_images.h"
#include "support/temp_dir.h"
#include "vision/jpeg_encoder.h"
#include "vision/resize.h"

namespace parlune::vision {
namespace {

// The file inside a data URL, decoded by Python's base64 rather than our own code.
std::string file_of(const std::string& data_url) {
  test::TempDir folder;
  const auto url = folder.path() / "url";
  test::write_file(url, data_url);
  // The URL goes through a file because a long one can exceed what a command line argument may
  // hold. The script splits at the first comma, and validate=True makes Python reject characters
  // outside the base64 alphabet instead of skipping them.
  return test::program_output({"/usr/bin/python3", "-c",
                               "import base64, sys\n"
                               "url = open(sys.argv[1]).read()\n"
                               "sys.stdout.buffer.write(base64.b64decode(url.split(',', 1)[1], validate=True))\n",
                               url.string()})
      .value_or("");
}

TEST(EncodeScreenshot, ASmallPictureIsALosslessPng) {
  const auto image = platform::memory::gradient_frame(1280, 720);
  auto encoded = encode_screenshot(image);
  ASSERT_TRUE(encoded) << display(encoded.error());
  EXPECT_EQ(encoded->format, "png");
  ASSERT_TRUE(encoded->data_url.starts_with("data:image/png;base64,"));
  const std::string file = file_of(encoded->data_url);
  // encoded_size counts the bytes of the file, not the characters of the longer base64 text.
  EXPECT_EQ(file.size(), encoded->encoded_size);
  EXPECT_EQ(test::identify(file), "PNG 1280 720 92");
  auto decoded = test::decode_png(file);
  ASSERT_TRUE(decoded);
  // Compares the whole picture, alpha included, which a lossless format must return unchanged.
  EXPECT_EQ(*decoded, image);
}

TEST(EncodeScreenshot, LargePicturesAndLargePngsBecomeJpegsAtEightyFive) {
  struct Case {
    const char* name;
    platform::RgbaImage image;
    const char* identified;
  };
  // The first picture is small enough for a PNG by its dimensions and becomes a JPEG because of
  // its file size. The second is one column wider than the 1280 that the PNG test uses. The third
  // is scaled to a width of 2048, and 2160 x 2048 / 3840 gives the height of 1152. The last number
  // of each text is the JPEG quality.
  const Case cases[] = {
      {"noise whose PNG passes 1 MB", test::saturated_noise_image(1280, 720, 11), "JPEG 1280 720 85"},
      {"one column past the PNG limit", test::gradient_noise_image(1281, 720, 12), "JPEG 1281 720 85"},
      {"a 4K monitor", test::gradient_noise_image(3840, 2160, 13), "JPEG 2048 1152 85"},
  };
  for (const auto& c : cases) {
    auto encoded = encode_screenshot(c.image);
    ASSERT_TRUE(encoded) << c.name;
    EXPECT_EQ(encoded->format, "jpeg") << c.name;
    ASSERT_TRUE(encoded->data_url.starts_with("data:image/jpeg;base64,")) << c.name;
    const std::string file = file_of(encoded->data_url);
    EXPECT_EQ(file.size(), encoded->encoded_size) << c.name;
    EXPECT_EQ(test::identify(file), c.identified) << c.name;
  }
}

TEST(EncodeScreenshot, AJpegKeepsTheColourOfTransparentPixels) {
  // The width of 1281 forces a JPEG, which has no alpha. With alpha 0, blending onto a background
  // would replace the colour, so finding it again shows that alpha was simply dropped.
  auto encoded = encode_screenshot(test::solid_image(1281, 720, 200, 40, 60, 0));
  ASSERT_TRUE(encoded);
  auto decoded = test::decode_jpeg(file_of(encoded->data_url));
  ASSERT_TRUE(decoded);
  // Row 360, column 640, four bytes per pixel. The tolerance of 3 below allows for the loss of
  // JPEG compression.
  const auto* centre = &decoded->pixels[(std::size_t{360} * 1281 + 640) * 4];
  EXPECT_NEAR(centre[0], 200, 3);
  EXPECT_NEAR(centre[1], 40, 3);
  EXPECT_NEAR(centre[2], 60, 3);
}

// RGBA rows go to the codec as they stand; the file must be the one their RGB gives.
TEST(EncodeJpeg, RgbaRowsGiveTheFileOfTheirRgbWhateverTheirAlpha) {
  auto image = test::gradient_noise_image(333, 97, 31);  // an odd width: no row padding
  // Gives the alpha bytes varied values, cut to 8 bits: index 3 gets 21, and index 39 gets 273 -
  // 256 = 17. Any influence of alpha would make the two files differ.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = static_cast<std::uint8_t>(i * 7);
  auto from_rgba = encode_jpeg(image.pixels, image.width, image.height, 85, JpegInput::Rgba);
  auto from_rgb = encode_jpeg(rgba_to_rgb(image.pixels), image.width, image.height, 85);
  ASSERT_TRUE(from_rgba) << from_rgba.error();
  ASSERT_TRUE(from_rgb) << from_rgb.error();
  EXPECT_EQ(*from_rgba, *from_rgb);

  // One more column would need 334 x 97 x 4 = 129592 bytes, but the buffer has 129204. The
  // mismatch must be reported before the codec reads past the end.
  auto short_rows = encode_jpeg(image.pixels, image.width + 1, image.height, 85, JpegInput::Rgba);
  ASSERT_FALSE(short_rows);
  EXPECT_EQ(short_rows.error(), "the picture's pixels do not match its size");
}

TEST(EncodeScreenshotJpeg, TakesTheFirstSideWhoseDataUrlFits) {
  // The first side, 1536, already fits: 3840 x 2160 shrinks by 0.4 to 1536 x 864. The limit
  // applies to the whole data URL, which base64 makes about a third longer than the file.
  auto first = encode_screenshot_jpeg(test::gradient_noise_image(3840, 2160, 21, 8));
  ASSERT_TRUE(first) << display(first.error());
  EXPECT_LE(first->data_url.size(), kServiceDataUrlLimit);
  EXPECT_EQ(test::identify(file_of(first->data_url)), "JPEG 1536 864 78");

  // Unchanged at 1536, 1280 and 1024, saturated noise is too long; at 768 it fits.
  auto last = encode_screenshot_jpeg(test::saturated_noise_image(1024, 1024, 22));
  ASSERT_TRUE(last) << display(last.error());
  EXPECT_LE(last->data_url.size(), kServiceDataUrlLimit);
  EXPECT_EQ(last->width, 768u);
  EXPECT_EQ(test::identify(file_of(last->data_url)), "JPEG 768 768 78");
}

TEST(EncodeScreenshotJpeg, NothingFittingIsAnEncodeError) {
  // At 1536 the picture keeps its 1024 pixels, since it is not enlarged, and at 768 it shrinks.
  // Neither result fits into 100000 characters, so the list runs out and the call fails instead of
  // returning an oversized picture.
  const std::uint32_t sides[] = {1536, 768};
  auto encoded = encode_jpeg_within(test::saturated_noise_image(1024, 1024, 23), sides, 100'000, 78);
  ASSERT_FALSE(encoded);
  EXPECT_EQ(display(encoded.error()), "Image encode error: Gambar melebihi batas ukuran layanan.");
  // The application error carries the displayed text as its detail, under the same CaptureFailed
  // kind that a failed capture uses.
  EXPECT_EQ(capture_app_error(encoded.error()),
            lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed",
                                "Image encode error: Gambar melebihi batas ukuran layanan."));
}

}  // namespace
}  // namespace parlune::vision
