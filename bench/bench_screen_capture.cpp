// Screen solve's picture on a fixed synthetic 3840 x 2160 desktop (gradient,
// glyph-like rows, a noisy photo): the whole way to the data URL, its steps,
// and the floor it is measured against (a plain core GetImage, libjpeg-turbo
// or libpng alone). Run inside tests/headless-env --screen 3840x2160.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include <xcb/xcb.h>

#include "base/base64.h"
#include "os/capture_protection_check.h"
#include "platform/linux/xcb_screen_capture.h"
#include "support/screen_images.h"
#include "support/x_painted_screen.h"
#include "vision/capture.h"
#include "vision/jpeg_encoder.h"
#include "vision/png_encoder.h"
#include "vision/resize.h"

namespace {

using namespace parlune;

// Painted in layers, each over the one before: gradient, light page, glyphs, photo. The fixed
// seeds give the same picture on each run, so encoding costs can be compared.
platform::RgbaImage synthetic_desktop() {
  auto picture = test::gradient_noise_image(3840, 2160, 1, 0);
  // Rows of dark "glyphs" on a light page in the left half.
  test::fill_block(picture, 0, 0, 1920, 2160, 245, 245, 245);
  std::mt19937 random(2);
  // Glyphs are 6 wide and 10 to 13 high, and rows start 24 apart, so rows never touch; the bound y
  // + 14 < 2160 keeps the tallest inside the picture. Steps of 9 to 12 leave gaps of 3 to 6
  // pixels, and about one glyph in seven is left out, like a space between words.
  for (std::uint32_t y = 40; y + 14 < 2160; y += 24) {
    for (std::uint32_t x = 40; x + 8 < 1880; x += 9 + random() % 4) {
      if (random() % 7 != 0) test::fill_block(picture, x, y, 6, 10 + random() % 4, 30, 30, 40);
    }
  }
  // A noisy photo in the right half.
  const auto photo = test::gradient_noise_image(1600, 1000, 3, 40);
  // Copies the photo row by row, 4 bytes a pixel, with its top left corner at (2100, 600). It
  // covers columns 2100 to 3699 and rows 600 to 1599, so no row runs over the picture's right
  // edge.
  for (std::uint32_t y = 0; y < photo.height; ++y) {
    std::copy_n(&photo.pixels[std::size_t{y} * photo.width * 4], photo.width * 4,
                &picture.pixels[(std::size_t{y + 600} * 3840 + 2100) * 4]);
  }
  return picture;
}

// The order of the fields matters: `painted` is initialised from `picture`, which must therefore
// be declared first. `small` is the top left 1280 x 720 of the same screen.
struct Desktop {
  platform::RgbaImage picture = synthetic_desktop();
  test::PaintedScreen painted{picture};
  platform::ScreenMonitor monitor{0, "screen", 0, 0, 3840, 2160, true};
  platform::ScreenMonitor small{0, "corner", 0, 0, 1280, 720, true};
};

// Built on the first call and shared by all benchmarks after that. Those that grab the screen call
// it before their loop, so that the picture is painted before the first grab and the painting is
// not timed.
Desktop& desktop() {
  static Desktop shared;
  return shared;
}

// One capture object serves every benchmark; it is built on first use, and later grabs do not pay
// for its set-up again.
platform::linux_desktop::XcbScreenCapture& shm_screen() {
  static platform::linux_desktop::XcbScreenCapture screen;
  return screen;
}

// A plain core GetImage of the area, nothing else.
void core_get_image(xcb_connection_t* c, std::uint16_t width, std::uint16_t height) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Waiting for the reply makes this a full round trip to the X server. The reply is heap memory
  // that the caller must free, pixels included; on failure it is null, which free accepts.
  auto* reply =
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, width, height, ~0u), nullptr);
  benchmark::DoNotOptimize(reply);
  std::free(reply);
}

void BM_OwnKey4K_CaptureAndEncode(benchmark::State& state) {
  desktop();
  for (auto _ : state) {
    auto encoded = vision::capture_screen_blocking(shm_screen(), std::nullopt, false);
    // Guards what is being measured: the 3840 wide screen must come out 2048 wide, or the time
    // would belong to other work. SkipWithError then reports the run as failed instead of giving a
    // figure.
    if (!encoded || encoded->width != 2048) state.SkipWithError("unexpected encoding");
    benchmark::DoNotOptimize(encoded);
  }
}

void BM_ServicePath4K_FirstAttempt(benchmark::State& state) {
  desktop();
  for (auto _ : state) {
    auto encoded = vision::capture_screen_blocking(shm_screen(), std::nullopt, true);
    // 1536 is the width of the first attempt, so any other width means that the time covers
    // something else than that one attempt.
    if (!encoded || encoded->width != 1536) state.SkipWithError("the first attempt did not fit");
    benchmark::DoNotOptimize(encoded);
  }
}

void BM_Floor_CoreGetImage4K(benchmark::State& state) {
  desktop();
  // The floor has a connection of its own, opened and closed outside the loop, so only the
  // requests are timed.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  for (auto _ : state) core_get_image(c, 3840, 2160);
  xcb_disconnect(c);
}

void BM_Step_ShmGrabAndConversion4K(benchmark::State& state) {
  desktop();
  for (auto _ : state) benchmark::DoNotOptimize(shm_screen().capture(desktop().monitor));
}

void BM_Step_Resize4KTo2048(benchmark::State& state) {
  const auto& picture = desktop().picture;
  // Works on the picture in memory, not on a grab, so the X server has no part in this time.
  for (auto _ : state) benchmark::DoNotOptimize(vision::resize_screenshot(picture, 2048));
}

void BM_Step_ResizeTo1536(benchmark::State& state) {
  const auto& picture = desktop().picture;
  for (auto _ : state) benchmark::DoNotOptimize(vision::resize_screenshot(picture, 1536));
}

// The arguments are the longest side and the JPEG quality, registered below as 2048 with 85 and
// 1536 with 78. Scaling and dropping the alpha channel happen before the loop, which leaves the
// encoder alone in the timing.
void BM_Floor_Jpeg(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  const int quality = static_cast<int>(state.range(1));
  const auto scaled = *vision::resize_screenshot(desktop().picture, side);
  const auto rgb = vision::rgba_to_rgb(scaled.pixels);
  for (auto _ : state) benchmark::DoNotOptimize(vision::encode_jpeg(rgb, scaled.width, scaled.height, quality));
}

void BM_Step_RgbaToRgb2048(benchmark::State& state) {
  const auto scaled = *vision::resize_screenshot(desktop().picture, 2048);
  for (auto _ : state) benchmark::DoNotOptimize(vision::rgba_to_rgb(scaled.pixels));
}

void BM_Step_Base64OfJpeg2048(benchmark::State& state) {
  const auto scaled = *vision::resize_screenshot(desktop().picture, 2048);
  // The JPEG is made once, at the quality the floor uses for this size, and only its base64 text
  // is built in the loop.
  const auto file = *vision::encode_jpeg(vision::rgba_to_rgb(scaled.pixels), scaled.width, scaled.height, 85);
  for (auto _ : state) benchmark::DoNotOptimize(base::base64_encode(file));
}

void BM_PngPath720p_CaptureAndEncode(benchmark::State& state) {
  desktop();
  for (auto _ : state) {
    auto image = shm_screen().capture(desktop().small);
    auto encoded = vision::encode_screenshot(*image);
    benchmark::DoNotOptimize(encoded);
  }
}

void BM_Floor_CoreGetImage720p(benchmark::State& state) {
  desktop();
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  for (auto _ : state) core_get_image(c, 1280, 720);
  xcb_disconnect(c);
}

void BM_Floor_Png720p(benchmark::State& state) {
  // Grabbed once before the loop, so the timing holds the PNG encoder without the capture that the
  // 720p path above includes.
  const auto image = *shm_screen().capture(desktop().small);
  for (auto _ : state) benchmark::DoNotOptimize(vision::encode_png(image));
}

// 16 x 15 tiles of marker colour with one clean row between: every corner
// starts a run that fails only at its last row.
platform::RgbaImage marker_worst_case() {
  auto image = test::solid_image(3840, 2160, 0, 0, 0);
  for (std::uint32_t y = 0; y < 2160; y += 16) {
    // Steps of 17 across and 16 down leave one black column and one black row between tiles. From
    // corner (0, 0), 15 rows of 16 pixels match, 240 in all, before row 15 fails, so no whole 16 x
    // 16 block exists and a scan cannot stop early.
    for (std::uint32_t x = 0; x < 3840; x += 17) test::fill_block(image, x, y, 16, 15, 255, 18, 142);
  }
  return image;
}

void BM_FindMarkerBlock_WorstCase4K(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the image is built only on the first call.
  static const auto image = marker_worst_case();
  for (auto _ : state) benchmark::DoNotOptimize(os::find_marker_block(image));
}

void BM_Floor_SequentialRead4K(benchmark::State& state) {
  static const auto image = marker_worst_case();
  for (auto _ : state) {
    // The image has 3840 x 2160 x 4 = 33,177,600 bytes, whose sum can reach about 8.5 billion,
    // more than 32 bits hold.
    std::uint64_t sum = 0;
    for (const auto byte : image.pixels) sum += byte;
    benchmark::DoNotOptimize(sum);
  }
}

// The scan of every candidate corner as first written, once for the record.
void BM_Record_LiteralCornerScan4K(benchmark::State& state) {
  static const auto image = marker_worst_case();
  auto at = [&](std::uint32_t x, std::uint32_t y) { return &image.pixels[(std::size_t{y} * image.width + x) * 4]; };
  for (auto _ : state) {
    bool found = false;
    // Written as y + 16 <= height, not y <= height - 16, which would wrap round for an image under
    // 16 pixels high. The last row tried here is 2144.
    for (std::uint32_t y = 0; y + 16 <= image.height && !found; ++y) {
      for (std::uint32_t x = 0; x + 16 <= image.width && !found; ++x) {
        // The corner pixel is tested first, so a black corner costs one test. `whole` is also part
        // of both inner loop conditions, which ends the block at its first pixel of another
        // colour.
        bool whole = os::is_marker_pixel(at(x, y));
        for (std::uint32_t dy = 0; dy < 16 && whole; ++dy) {
          for (std::uint32_t dx = 0; dx < 16 && whole; ++dx) whole = os::is_marker_pixel(at(x + dx, y + dy));
        }
        found = whole;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

// Real time is used because a grab waits for the X server, a separate process whose work does not
// show in this one's CPU time.
BENCHMARK(BM_OwnKey4K_CaptureAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_CoreGetImage4K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_Jpeg)->Args({2048, 85})->Args({1536, 78})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Step_ShmGrabAndConversion4K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Step_Resize4KTo2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Step_RgbaToRgb2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Step_Base64OfJpeg2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServicePath4K_FirstAttempt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Step_ResizeTo1536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngPath720p_CaptureAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_CoreGetImage720p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_Png720p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindMarkerBlock_WorstCase4K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_SequentialRead4K)->Unit(benchmark::kMillisecond)->UseRealTime();
// Held to a single iteration, so this slow scan runs once instead of being repeated to fill the
// usual minimum time.
BENCHMARK(BM_Record_LiteralCornerScan4K)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
