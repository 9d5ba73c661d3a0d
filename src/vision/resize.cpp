#include "vision/resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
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
constexpr std::int32_t kHalf = 1 << (kPrecisionBits - 1);

// Each output sample's window into the input: its first index and `count`
// weights. Every window has the same count (zero weights pad the shorter
// ones, and a window near the end starts earlier), so the loops run a fixed
// length and never read past the input.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::int32_t> weights;  // `count` per output sample
  std::size_t count = 0;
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
  const std::size_t window = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
  std::vector<std::uint32_t> first(out_size);
  std::vector<std::int32_t> weights(static_cast<std::size_t>(out_size) * window, 0);
  std::vector<double> k(window);
  std::size_t count = 1;
  for (std::uint32_t i = 0; i < out_size; ++i) {
    const double center = (i + 0.5) * scale;
    const auto low = static_cast<std::int64_t>(center - support + 0.5);
    const auto high = static_cast<std::int64_t>(center + support + 0.5);
    const std::int64_t start = std::max<std::int64_t>(low, 0);
    const std::int64_t span = std::min<std::int64_t>(high, in_size) - start;
    double total = 0;
    std::fill(k.begin(), k.end(), 0.0);
    for (std::int64_t x = 0; x < span && x < static_cast<std::int64_t>(window); ++x) {
      k[x] = triangle((x + start - center + 0.5) / filter_scale);
      total += k[x];
    }
    first[i] = static_cast<std::uint32_t>(start);
    auto* w = &weights[static_cast<std::size_t>(i) * window];
    for (std::size_t x = 0; x < window; ++x) {
      const double share = total != 0 ? k[x] / total : 0.0;
      w[x] = static_cast<std::int32_t>(std::lround(share * (1 << kPrecisionBits)));
      if (w[x] != 0) count = std::max(count, x + 1);
    }
  }
  Taps taps{std::move(first), std::vector<std::int32_t>(static_cast<std::size_t>(out_size) * count, 0), count};
  for (std::uint32_t i = 0; i < out_size; ++i) {
    const std::uint32_t start = std::min<std::uint32_t>(taps.first[i], in_size - static_cast<std::uint32_t>(count));
    const std::size_t shift = taps.first[i] - start;
    const auto* from = &weights[static_cast<std::size_t>(i) * window];
    auto* to = &taps.weights[static_cast<std::size_t>(i) * count];
    for (std::size_t x = 0; x + shift < count; ++x) to[x + shift] = from[x];
    taps.first[i] = start;
  }
  return taps;
}

std::uint8_t clip8(std::int32_t sum) {
  const std::int32_t value = sum >> kPrecisionBits;
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// One row across; `Count` the taps when fixed at compile time (0: taps.count).
// An opaque picture's alpha stays 255, so only its colours are filtered.
template <std::size_t Count, bool Opaque>
void resample_row(const Taps& taps, const std::uint8_t* in, std::uint8_t* out, std::uint32_t out_width) {
  const std::size_t count = Count ? Count : taps.count;
  for (std::uint32_t x = 0; x < out_width; ++x, out += 4) {
    const std::int32_t* w = &taps.weights[static_cast<std::size_t>(x) * count];
    const std::uint8_t* p = in + static_cast<std::size_t>(taps.first[x]) * 4;
    std::int32_t r = kHalf, g = kHalf, b = kHalf, a = kHalf;
    for (std::size_t t = 0; t < count; ++t, p += 4) {
      r += p[0] * w[t];
      g += p[1] * w[t];
      b += p[2] * w[t];
      if constexpr (!Opaque) a += p[3] * w[t];
    }
    out[0] = clip8(r);
    out[1] = clip8(g);
    out[2] = clip8(b);
    out[3] = Opaque ? 255 : clip8(a);
  }
}

using RowResampler = void (*)(const Taps&, const std::uint8_t*, std::uint8_t*, std::uint32_t);

template <bool Opaque>
RowResampler row_resampler(std::size_t count) {
  switch (count) {
    case 2: return resample_row<2, Opaque>;
    case 3: return resample_row<3, Opaque>;
    case 4: return resample_row<4, Opaque>;
    case 5: return resample_row<5, Opaque>;
    case 6: return resample_row<6, Opaque>;
    default: return resample_row<0, Opaque>;
  }
}

std::uint8_t premultiplied(std::uint32_t value, std::uint32_t alpha) {
  const std::uint32_t t = value * alpha + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

void premultiply(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes) {
  for (std::size_t i = 0; i + 3 < bytes; i += 4) {
    const std::uint32_t alpha = in[i + 3];
    for (std::size_t c = 0; c < 3; ++c) out[i + c] = premultiplied(in[i + c], alpha);
    out[i + 3] = in[i + 3];
  }
}

void unpremultiply(std::uint8_t* pixels, std::size_t bytes) {
  for (std::size_t i = 0; i + 3 < bytes; i += 4) {
    const std::uint32_t alpha = pixels[i + 3];
    if (alpha == 0 || alpha == 255) continue;
    for (std::size_t c = 0; c < 3; ++c) {
      pixels[i + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (pixels[i + c] * 255u + alpha / 2) / alpha));
    }
  }
}

// Every alpha byte 255: one AND over whole pixels, without an early exit so
// that it vectorises.
bool all_opaque(const std::vector<std::uint8_t>& pixels) {
  std::uint32_t all = 0xffffffffu;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::uint32_t value;
    std::memcpy(&value, &pixels[i], 4);
    all &= value;
  }
  std::uint8_t bytes[4];
  std::memcpy(bytes, &all, 4);
  return bytes[3] == 255;
}

// Input rows are filtered across on demand into a ring as tall as the
// vertical window, and from there down into the output: one pass over the
// input, no intermediate picture. Alpha is premultiplied row by row.
std::vector<std::uint8_t> resample(const platform::RgbaImage& image, platform::Size size, bool opaque) {
  const std::size_t in_stride = static_cast<std::size_t>(image.width) * 4;
  const std::size_t out_stride = static_cast<std::size_t>(size.width) * 4;
  const bool across = size.width != image.width;
  const Taps columns = across ? make_taps(image.width, size.width) : Taps{};
  const RowResampler resample_across = opaque ? row_resampler<true>(columns.count) : row_resampler<false>(columns.count);
  std::vector<std::uint8_t> premultiplied_row(opaque ? 0 : in_stride);
  auto filter_row = [&](std::uint32_t y, std::uint8_t* to) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * in_stride;
    if (!opaque) {
      premultiply(row, premultiplied_row.data(), in_stride);
      row = premultiplied_row.data();
    }
    if (across) {
      resample_across(columns, row, to, size.width);
    } else {
      std::memcpy(to, row, in_stride);
    }
  };

  std::vector<std::uint8_t> out(out_stride * size.height);
  if (size.height == image.height) {
    for (std::uint32_t y = 0; y < size.height; ++y) filter_row(y, out.data() + y * out_stride);
  } else {
    const Taps rows = make_taps(image.height, size.height);
    std::vector<std::uint8_t> ring(rows.count * out_stride);
    auto ring_row = [&](std::uint32_t y) { return ring.data() + (y % rows.count) * out_stride; };
    std::vector<std::int32_t> sums(out_stride);
    std::uint32_t next = 0;  // the first input row not yet filtered across
    for (std::uint32_t y = 0; y < size.height; ++y) {
      const std::uint32_t first = rows.first[y];
      const auto end = static_cast<std::uint32_t>(first + rows.count);
      for (std::uint32_t r = std::max(next, first); r < end; ++r) filter_row(r, ring_row(r));
      next = std::max(next, end);
      std::fill(sums.begin(), sums.end(), kHalf);
      for (std::size_t t = 0; t < rows.count; ++t) {
        const std::uint8_t* row = ring_row(first + static_cast<std::uint32_t>(t));
        const std::int32_t weight = rows.weights[y * rows.count + t];
        for (std::size_t i = 0; i < out_stride; ++i) sums[i] += row[i] * weight;
      }
      std::uint8_t* target = out.data() + y * out_stride;
      for (std::size_t i = 0; i < out_stride; ++i) target[i] = clip8(sums[i]);
    }
  }
  if (!opaque) unpremultiply(out.data(), out.size());
  return out;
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
  std::vector<std::uint8_t> out = resample(image, size, opaque);
  if (out.size() < static_cast<std::size_t>(size.width) * 4 * size.height) {
    return unexpected(ScreenCaptureError{ScreenCaptureError::Kind::Resize,
                                         "Failed to construct RgbaImage from resized buffer"});
  }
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
