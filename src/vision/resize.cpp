#include "vision/resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace parlune::vision {
namespace {

std::uint32_t rounded_side(double value) {
  const double rounded = std::round(value);
  if (!(rounded >= 1.0)) return 1;  // below 1, and NaN
  if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(rounded);
}

// Weights in fixed point: 8-bit samples times the weights stay within 32 bits.
constexpr int kPrecisionBits = 32 - 8 - 2;

// One output sample's window into the input: its first index and its weights.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::int32_t> weights;  // `width` per output sample
  std::size_t width = 0;
};

double triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Centred at (i + 0.5) * scale, support widened by the scale when shrinking,
// clipped to the input with the weights renormalised.
Taps make_taps(std::uint32_t in_size, std::uint32_t out_size) {
  const double scale = static_cast<double>(in_size) / out_size;
  const double filter_scale = std::max(scale, 1.0);
  const double support = filter_scale;  // the triangle's support is 1
  Taps taps;
  taps.width = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
  taps.first.resize(out_size);
  taps.weights.assign(static_cast<std::size_t>(out_size) * taps.width, 0);
  std::vector<double> k(taps.width);
  for (std::uint32_t i = 0; i < out_size; ++i) {
    const double center = (i + 0.5) * scale;
    const auto low = static_cast<std::int64_t>(center - support + 0.5);
    const auto high = static_cast<std::int64_t>(center + support + 0.5);
    const std::int64_t first = std::max<std::int64_t>(low, 0);
    const std::int64_t count = std::min<std::int64_t>(high, in_size) - first;
    double total = 0;
    std::fill(k.begin(), k.end(), 0.0);
    for (std::int64_t x = 0; x < count && x < static_cast<std::int64_t>(taps.width); ++x) {
      k[x] = triangle((x + first - center + 0.5) / filter_scale);
      total += k[x];
    }
    taps.first[i] = static_cast<std::uint32_t>(first);
    auto* weights = &taps.weights[static_cast<std::size_t>(i) * taps.width];
    for (std::size_t x = 0; x < taps.width; ++x) {
      const double w = total != 0 ? k[x] / total : 0.0;
      weights[x] = static_cast<std::int32_t>(std::lround(w * (1 << kPrecisionBits)));
    }
  }
  return taps;
}

std::uint8_t clip8(std::int32_t sum) {
  const std::int32_t value = sum >> kPrecisionBits;
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The last tap with a weight, so the inner loops skip the zero tail.
std::size_t used_taps(const Taps& taps, std::uint32_t i) {
  const auto* w = &taps.weights[static_cast<std::size_t>(i) * taps.width];
  std::size_t n = taps.width;
  while (n > 0 && w[n - 1] == 0) --n;
  return n;
}

std::vector<std::uint8_t> resample_rows(const std::uint8_t* in, std::uint32_t in_width, std::uint32_t rows,
                                        std::uint32_t out_width) {
  const Taps taps = make_taps(in_width, out_width);
  std::vector<std::size_t> used(out_width);
  for (std::uint32_t x = 0; x < out_width; ++x) used[x] = used_taps(taps, x);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(out_width) * rows * 4);
  constexpr std::int32_t kHalf = 1 << (kPrecisionBits - 1);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = in + static_cast<std::size_t>(y) * in_width * 4;
    std::uint8_t* target = out.data() + static_cast<std::size_t>(y) * out_width * 4;
    for (std::uint32_t x = 0; x < out_width; ++x, target += 4) {
      const std::int32_t* w = &taps.weights[static_cast<std::size_t>(x) * taps.width];
      const std::uint8_t* p = row + static_cast<std::size_t>(taps.first[x]) * 4;
      std::int32_t r = kHalf, g = kHalf, b = kHalf, a = kHalf;
      for (std::size_t t = 0; t < used[x]; ++t, p += 4) {
        r += p[0] * w[t];
        g += p[1] * w[t];
        b += p[2] * w[t];
        a += p[3] * w[t];
      }
      target[0] = clip8(r);
      target[1] = clip8(g);
      target[2] = clip8(b);
      target[3] = clip8(a);
    }
  }
  return out;
}

std::vector<std::uint8_t> resample_columns(const std::uint8_t* in, std::uint32_t width, std::uint32_t in_height,
                                           std::uint32_t out_height) {
  const Taps taps = make_taps(in_height, out_height);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> out(stride * out_height);
  std::vector<std::int32_t> sums(stride);
  constexpr std::int32_t kHalf = 1 << (kPrecisionBits - 1);
  for (std::uint32_t y = 0; y < out_height; ++y) {
    const std::int32_t* w = &taps.weights[static_cast<std::size_t>(y) * taps.width];
    const std::size_t n = used_taps(taps, y);
    std::fill(sums.begin(), sums.end(), kHalf);
    for (std::size_t t = 0; t < n; ++t) {
      const std::uint8_t* row = in + (static_cast<std::size_t>(taps.first[y]) + t) * stride;
      const std::int32_t weight = w[t];
      for (std::size_t i = 0; i < stride; ++i) sums[i] += row[i] * weight;
    }
    std::uint8_t* target = out.data() + static_cast<std::size_t>(y) * stride;
    for (std::size_t i = 0; i < stride; ++i) target[i] = clip8(sums[i]);
  }
  return out;
}

std::uint8_t premultiplied(std::uint32_t value, std::uint32_t alpha) {
  const std::uint32_t t = value * alpha + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

void premultiply(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const std::uint32_t alpha = pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) pixels[i + c] = premultiplied(pixels[i + c], alpha);
  }
}

void unpremultiply(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const std::uint32_t alpha = pixels[i + 3];
    if (alpha == 0 || alpha == 255) continue;
    for (std::size_t c = 0; c < 3; ++c) {
      pixels[i + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (pixels[i + c] * 255u + alpha / 2) / alpha));
    }
  }
}

bool all_opaque(const std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != 255) return false;
  }
  return true;
}

}  // namespace

platform::Size fit_longest_side(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
  if (max_side >= width && max_side >= height) return {width, height};
  const double side = max_side;
  const std::uint32_t longest = rounded_side(side);
  if (width < height) return {rounded_side(side / height * width), longest};
  return {longest, rounded_side(side / width * height)};
}

Result<platform::RgbaImage, ScreenCaptureError> resize_screenshot(const platform::RgbaImage& image,
                                                                  std::uint32_t max_side) {
  const std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.pixels.size() != expected) {
    return unexpected(ScreenCaptureError{ScreenCaptureError::Kind::Resize,
                                         "the picture's pixels do not match its size"});
  }
  const platform::Size size = fit_longest_side(image.width, image.height, max_side);
  if (size.width == image.width && size.height == image.height) return image;

  const bool opaque = all_opaque(image.pixels);
  std::vector<std::uint8_t> source;
  const std::uint8_t* pixels = image.pixels.data();
  if (!opaque) {
    source = image.pixels;
    premultiply(source);
    pixels = source.data();
  }
  std::vector<std::uint8_t> wide;
  if (size.width != image.width) {
    wide = resample_rows(pixels, image.width, image.height, size.width);
    pixels = wide.data();
  }
  std::vector<std::uint8_t> out = size.height != image.height
                                      ? resample_columns(pixels, size.width, image.height, size.height)
                                      : std::move(wide);
  if (out.size() < static_cast<std::size_t>(size.width) * 4 * size.height) {
    return unexpected(ScreenCaptureError{ScreenCaptureError::Kind::Resize,
                                         "Failed to construct RgbaImage from resized buffer"});
  }
  if (!opaque) unpremultiply(out);
  return platform::RgbaImage{size.width, size.height, std::move(out)};
}

std::vector<std::uint8_t> rgba_to_rgb(std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> rgb((rgba.size() / 4) * 3);
  for (std::size_t i = 0, o = 0; i + 3 < rgba.size(); i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return rgb;
}

}  // namespace parlune::vision
