#include "vision/resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "base/row_bands.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define PARLUNE_RESIZE_AVX2 1
#endif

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
// clipped to the input with the weights renormalised. `multiple`: the count
// rounded up to it where the input is wide enough.
Taps make_taps(std::uint32_t in_size, std::uint32_t out_size, std::size_t multiple = 1) {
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
  const std::size_t rounded = (count + multiple - 1) / multiple * multiple;
  if (rounded <= in_size) count = rounded;
  Taps taps{std::move(first), std::vector<std::int32_t>(static_cast<std::size_t>(out_size) * count, 0), count};
  for (std::uint32_t i = 0; i < out_size; ++i) {
    const std::uint32_t start = std::min<std::uint32_t>(taps.first[i], in_size - static_cast<std::uint32_t>(count));
    const std::size_t shift = taps.first[i] - start;
    const auto* from = &weights[static_cast<std::size_t>(i) * window];
    auto* to = &taps.weights[static_cast<std::size_t>(i) * count];
    for (std::size_t x = 0; x + shift < count && x < window; ++x) to[x + shift] = from[x];
    taps.first[i] = start;
  }
  return taps;
}

std::uint8_t clip8(std::int32_t sum) {
  const std::int32_t value = sum >> kPrecisionBits;
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// One row across, every channel.
void resample_row(const Taps& taps, const std::uint8_t* in, std::uint8_t* out, std::uint32_t out_width) {
  for (std::uint32_t x = 0; x < out_width; ++x, out += 4) {
    const std::int32_t* w = &taps.weights[static_cast<std::size_t>(x) * taps.count];
    const std::uint8_t* p = in + static_cast<std::size_t>(taps.first[x]) * 4;
    std::int32_t r = kHalf, g = kHalf, b = kHalf, a = kHalf;
    for (std::size_t t = 0; t < taps.count; ++t, p += 4) {
      r += p[0] * w[t];
      g += p[1] * w[t];
      b += p[2] * w[t];
      a += p[3] * w[t];
    }
    out[0] = clip8(r);
    out[1] = clip8(g);
    out[2] = clip8(b);
    out[3] = clip8(a);
  }
}

#if defined(__SSE2__)
// SSE2 has no 32-bit multiply, so each weight is split into its high and low
// 11 bits and two taps at a time are multiplied and added in 16-bit lanes
// (pmaddwd): exact, the same bytes as the plain loop, in a third of its time.
constexpr int kSplitBits = 11;

// Per output sample and pair of taps, the two taps' halves side by side.
struct PairWeights {
  std::vector<std::uint32_t> high;
  std::vector<std::uint32_t> low;
  // For two output pixels at once: per two pixels and pair of taps, the high
  // halves of the first pixel four times, of the second four times, then the
  // low halves alike, ready to load as two 256-bit vectors.
  std::vector<std::uint32_t> lanes;
};

#if defined(PARLUNE_RESIZE_AVX2)
bool has_avx2() {
  static const bool supported = __builtin_cpu_supports("avx2") != 0;
  return supported;
}
#endif

// `lanes` only for the weights across, on a processor with AVX2.
PairWeights pair_weights(const Taps& taps, bool across = false) {
  PairWeights pairs;
  const std::size_t n = taps.weights.size() / 2;
  pairs.high.resize(n);
  pairs.low.resize(n);
  constexpr std::int32_t kLowMask = (1 << kSplitBits) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t a = taps.weights[2 * i];
    const std::int32_t b = taps.weights[2 * i + 1];
    pairs.high[i] = static_cast<std::uint32_t>(a >> kSplitBits) | static_cast<std::uint32_t>(b >> kSplitBits) << 16;
    pairs.low[i] = static_cast<std::uint32_t>(a & kLowMask) | static_cast<std::uint32_t>(b & kLowMask) << 16;
  }
#if defined(PARLUNE_RESIZE_AVX2)
  const std::size_t per_pixel = taps.count / 2;
  if (across && has_avx2() && per_pixel > 0) {
    const std::size_t blocks = n / per_pixel / 2;
    pairs.lanes.resize(blocks * per_pixel * 16);
    auto* lane = pairs.lanes.data();
    for (std::size_t block = 0; block < blocks; ++block) {
      const std::size_t at = block * 2 * per_pixel;
      for (std::size_t j = 0; j < per_pixel; ++j, lane += 16) {
        for (int k = 0; k < 4; ++k) {
          lane[k] = pairs.high[at + j];
          lane[4 + k] = pairs.high[at + per_pixel + j];
          lane[8 + k] = pairs.low[at + j];
          lane[12 + k] = pairs.low[at + per_pixel + j];
        }
      }
    }
  }
#endif
  return pairs;
}

// Output pixels `from` to `to` of the row.
template <std::size_t Pairs>
void resample_row_in_pairs(const Taps& taps, const PairWeights& weights, const std::uint8_t* in, std::uint8_t* out,
                           std::uint32_t from, std::uint32_t to) {
  const std::size_t pairs = Pairs ? Pairs : taps.count / 2;
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(kHalf);
  out += static_cast<std::size_t>(from) * 4;
  for (std::uint32_t x = from; x < to; ++x, out += 4) {
    const std::uint8_t* p = in + static_cast<std::size_t>(taps.first[x]) * 4;
    const std::size_t at = static_cast<std::size_t>(x) * pairs;
    __m128i high = zero;
    __m128i low = zero;
    for (std::size_t j = 0; j < pairs; ++j, p += 8) {
      // Two pixels as 16-bit lanes r0 r1 g0 g1 b0 b1 a0 a1.
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      const __m128i side_by_side = _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
      high = _mm_add_epi32(high, _mm_madd_epi16(side_by_side, _mm_set1_epi32(static_cast<int>(weights.high[at + j]))));
      low = _mm_add_epi32(low, _mm_madd_epi16(side_by_side, _mm_set1_epi32(static_cast<int>(weights.low[at + j]))));
    }
    __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(high, kSplitBits), low), half);
    sum = _mm_srai_epi32(sum, kPrecisionBits);
    const int pixel = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, zero), zero));
    std::memcpy(out, &pixel, 4);
  }
}

// One output row from the rows filtered across, `weights` a pair of them at
// a time, 16 bytes at once; the last bytes of an odd width as plain sums.
void resample_down_in_pairs(const std::uint8_t* const* rows, const std::int32_t* w, const std::uint32_t* high,
                            const std::uint32_t* low, std::size_t count, std::uint8_t* out, std::size_t from,
                            std::size_t bytes) {
  const std::size_t pairs = count / 2;
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(kHalf);
  std::size_t i = from;
  for (; i + 16 <= bytes; i += 16) {
    __m128i highs[4] = {zero, zero, zero, zero};
    __m128i lows[4] = {zero, zero, zero, zero};
    for (std::size_t j = 0; j < pairs; ++j) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * j] + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * j + 1] + i));
      const __m128i wh = _mm_set1_epi32(static_cast<int>(high[j]));
      const __m128i wl = _mm_set1_epi32(static_cast<int>(low[j]));
      const __m128i first = _mm_unpacklo_epi8(a, b);
      const __m128i second = _mm_unpackhi_epi8(a, b);
      const __m128i parts[4] = {_mm_unpacklo_epi8(first, zero), _mm_unpackhi_epi8(first, zero),
                                _mm_unpacklo_epi8(second, zero), _mm_unpackhi_epi8(second, zero)};
      for (int k = 0; k < 4; ++k) {
        highs[k] = _mm_add_epi32(highs[k], _mm_madd_epi16(parts[k], wh));
        lows[k] = _mm_add_epi32(lows[k], _mm_madd_epi16(parts[k], wl));
      }
    }
    __m128i sums[4];
    for (int k = 0; k < 4; ++k) {
      sums[k] = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(highs[k], kSplitBits), lows[k]), half),
                               kPrecisionBits);
    }
    const __m128i bytes16 = _mm_packus_epi16(_mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes16);
  }
  for (; i < bytes; ++i) {
    std::int32_t sum = kHalf;
    for (std::size_t t = 0; t < count; ++t) sum += rows[t][i] * w[t];
    out[i] = clip8(sum);
  }
}

#if defined(PARLUNE_RESIZE_AVX2)
// The same sums as above, two output pixels at once (one per 128-bit lane)
// across, and 32 bytes at once down; the rest of a row goes to the SSE2 loops.
template <std::size_t Pairs>
__attribute__((target("avx2"))) std::uint32_t resample_row_in_pairs_avx2(const Taps& taps, const PairWeights& weights,
                                                                         const std::uint8_t* in, std::uint8_t* out,
                                                                         std::uint32_t out_width) {
  const std::size_t pairs = Pairs ? Pairs : taps.count / 2;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi32(kHalf);
  // Two pixels' bytes to 16-bit lanes r0 r1 g0 g1 b0 b1 a0 a1, in each lane.
  const __m256i side_by_side = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                                0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  std::uint32_t x = 0;
  for (; x + 2 <= out_width; x += 2, out += 8) {
    const std::uint8_t* p = in + static_cast<std::size_t>(taps.first[x]) * 4;
    const std::uint8_t* q = in + static_cast<std::size_t>(taps.first[x + 1]) * 4;
    const auto* lane = reinterpret_cast<const __m256i*>(&weights.lanes[static_cast<std::size_t>(x) * pairs * 8]);
    __m256i high = zero;
    __m256i low = zero;
    for (std::size_t j = 0; j < pairs; ++j, p += 8, q += 8, lane += 2) {
      const __m256i two = _mm256_shuffle_epi8(_mm256_setr_m128i(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q))),
                                              side_by_side);
      high = _mm256_add_epi32(high, _mm256_madd_epi16(two, _mm256_loadu_si256(lane)));
      low = _mm256_add_epi32(low, _mm256_madd_epi16(two, _mm256_loadu_si256(lane + 1)));
    }
    __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(high, kSplitBits), low), half);
    sum = _mm256_srai_epi32(sum, kPrecisionBits);
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(sum, zero), zero);
    const int first = _mm256_cvtsi256_si32(packed);
    const int second = _mm256_extract_epi32(packed, 4);
    std::memcpy(out, &first, 4);
    std::memcpy(out + 4, &second, 4);
  }
  return x;
}

// Returns how many bytes it wrote.
__attribute__((target("avx2"))) std::size_t resample_down_in_pairs_avx2(const std::uint8_t* const* rows,
                                                                        const std::uint32_t* high,
                                                                        const std::uint32_t* low, std::size_t count,
                                                                        std::uint8_t* out, std::size_t bytes) {
  const std::size_t pairs = count / 2;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi32(kHalf);
  std::size_t i = 0;
  // Unpacking and packing both stay within 128-bit lanes, so the bytes come
  // back in their order.
  for (; i + 32 <= bytes; i += 32) {
    __m256i highs[4] = {zero, zero, zero, zero};
    __m256i lows[4] = {zero, zero, zero, zero};
    for (std::size_t j = 0; j < pairs; ++j) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * j] + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * j + 1] + i));
      const __m256i wh = _mm256_set1_epi32(static_cast<int>(high[j]));
      const __m256i wl = _mm256_set1_epi32(static_cast<int>(low[j]));
      const __m256i first = _mm256_unpacklo_epi8(a, b);
      const __m256i second = _mm256_unpackhi_epi8(a, b);
      const __m256i parts[4] = {_mm256_unpacklo_epi8(first, zero), _mm256_unpackhi_epi8(first, zero),
                                _mm256_unpacklo_epi8(second, zero), _mm256_unpackhi_epi8(second, zero)};
      for (int k = 0; k < 4; ++k) {
        highs[k] = _mm256_add_epi32(highs[k], _mm256_madd_epi16(parts[k], wh));
        lows[k] = _mm256_add_epi32(lows[k], _mm256_madd_epi16(parts[k], wl));
      }
    }
    __m256i sums[4];
    for (int k = 0; k < 4; ++k) {
      sums[k] = _mm256_srai_epi32(
          _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(highs[k], kSplitBits), lows[k]), half), kPrecisionBits);
    }
    const __m256i bytes32 =
        _mm256_packus_epi16(_mm256_packs_epi32(sums[0], sums[1]), _mm256_packs_epi32(sums[2], sums[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes32);
  }
  return i;
}
#endif

// A row across in pairs of taps: two pixels at once where the processor has
// AVX2, the rest one at a time.
template <std::size_t Pairs>
void resample_row_pairs(const Taps& taps, const PairWeights& weights, const std::uint8_t* in, std::uint8_t* out,
                        std::uint32_t out_width) {
  std::uint32_t done = 0;
#if defined(PARLUNE_RESIZE_AVX2)
  if (has_avx2()) done = resample_row_in_pairs_avx2<Pairs>(taps, weights, in, out, out_width);
#endif
  resample_row_in_pairs<Pairs>(taps, weights, in, out, done, out_width);
}

void resample_down_pairs(const std::uint8_t* const* rows, const std::int32_t* w, const std::uint32_t* high,
                         const std::uint32_t* low, std::size_t count, std::uint8_t* out, std::size_t bytes) {
  std::size_t done = 0;
#if defined(PARLUNE_RESIZE_AVX2)
  if (has_avx2()) done = resample_down_in_pairs_avx2(rows, high, low, count, out, bytes);
#endif
  resample_down_in_pairs(rows, w, high, low, count, out, done, bytes);
}

using PairResampler = void (*)(const Taps&, const PairWeights&, const std::uint8_t*, std::uint8_t*, std::uint32_t);

PairResampler pair_resampler(std::size_t count) {
  switch (count) {
    case 2: return resample_row_pairs<1>;
    case 4: return resample_row_pairs<2>;
    case 6: return resample_row_pairs<3>;
    default: return resample_row_pairs<0>;
  }
}
#endif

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
      pixels[i + c] =
          static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (pixels[i + c] * 255u + alpha / 2) / alpha));
    }
  }
}

// Every alpha byte 255: one AND over whole pixels, without an early exit so
// that it vectorises.
bool opaque_row(const std::uint8_t* pixels, std::size_t bytes) {
  std::uint32_t all = 0xffffffffu;
  for (std::size_t i = 0; i + 3 < bytes; i += 4) {
    std::uint32_t value;
    std::memcpy(&value, pixels + i, 4);
    all &= value;
  }
  std::uint8_t channels[4];
  std::memcpy(channels, &all, 4);
  return channels[3] == 255;
}

// Input rows are filtered across on demand into a ring as tall as the
// vertical window, and from there down into the output: one pass over the
// input, no intermediate picture. Alpha is premultiplied in the rows that
// have any, while they are in the cache. Each output row depends only on its
// window of input rows, so bands of output rows can be made apart and give
// the same bytes; a band refilters the few input rows it shares with the
// band above.
class Resampler {
 public:
  // Scratch rows of one band; made on the caller's thread, so that a failed
  // allocation is the caller's, banded or not.
  struct Scratch {
    std::vector<std::uint8_t> premultiplied_row;
    std::vector<std::uint8_t> ring;
    std::vector<const std::uint8_t*> window;
    std::vector<std::int32_t> sums;
    bool transparent = false;  // some input row it read had alpha below 255
  };

  Resampler(const platform::RgbaImage& image, platform::Size size)
      : image_(image),
        size_(size),
        in_stride_(static_cast<std::size_t>(image.width) * 4),
        out_stride_(static_cast<std::size_t>(size.width) * 4),
        across_(size.width != image.width),
        down_(size.height != image.height),
        columns_(across_ ? make_taps(image.width, size.width, 2) : Taps{}),
        rows_(down_ ? make_taps(image.height, size.height, 2) : Taps{})
#if defined(__SSE2__)
        ,
        in_pairs_(columns_.count % 2 == 0),
        weights_(in_pairs_ ? pair_weights(columns_, true) : PairWeights{}),
        resample_pairs_(pair_resampler(columns_.count)),
        down_in_pairs_(rows_.count % 2 == 0),
        row_weights_(down_in_pairs_ ? pair_weights(rows_) : PairWeights{})
#endif
  {
  }

  Scratch scratch() const {
    Scratch scratch;
    scratch.premultiplied_row.resize(in_stride_);
    if (down_) {
      scratch.ring.resize(rows_.count * out_stride_);
      scratch.window.resize(rows_.count);
      scratch.sums.resize(out_stride_);
    }
    return scratch;
  }

  // Output rows `from` to `to` into `out`, the whole output picture.
  void run(Scratch& scratch, std::uint32_t from, std::uint32_t to, std::uint8_t* out) const {
    if (!down_) {
      for (std::uint32_t y = from; y < to; ++y) filter_row(scratch, y, out + y * out_stride_);
      return;
    }
    auto ring_row = [&](std::uint32_t y) { return scratch.ring.data() + (y % rows_.count) * out_stride_; };
    std::uint32_t next = 0;  // the first input row not yet filtered across
    for (std::uint32_t y = from; y < to; ++y) {
      const std::uint32_t first = rows_.first[y];
      const auto end = static_cast<std::uint32_t>(first + rows_.count);
      for (std::uint32_t r = std::max(next, first); r < end; ++r) filter_row(scratch, r, ring_row(r));
      next = std::max(next, end);
      for (std::size_t t = 0; t < rows_.count; ++t) scratch.window[t] = ring_row(first + static_cast<std::uint32_t>(t));
      const std::int32_t* w = &rows_.weights[y * rows_.count];
      std::uint8_t* target = out + y * out_stride_;
#if defined(__SSE2__)
      if (down_in_pairs_) {
        const std::size_t at = y * rows_.count / 2;
        resample_down_pairs(scratch.window.data(), w, &row_weights_.high[at], &row_weights_.low[at], rows_.count,
                            target, out_stride_);
        continue;
      }
#endif
      std::fill(scratch.sums.begin(), scratch.sums.end(), kHalf);
      for (std::size_t t = 0; t < rows_.count; ++t) {
        for (std::size_t i = 0; i < out_stride_; ++i) scratch.sums[i] += scratch.window[t][i] * w[t];
      }
      for (std::size_t i = 0; i < out_stride_; ++i) target[i] = clip8(scratch.sums[i]);
    }
  }

 private:
  void filter_row(Scratch& scratch, std::uint32_t y, std::uint8_t* to) const {
    const std::uint8_t* row = image_.pixels.data() + static_cast<std::size_t>(y) * in_stride_;
    if (!opaque_row(row, in_stride_)) {
      premultiply(row, scratch.premultiplied_row.data(), in_stride_);
      row = scratch.premultiplied_row.data();
      scratch.transparent = true;
    }
    if (across_) {
#if defined(__SSE2__)
      if (in_pairs_) return resample_pairs_(columns_, weights_, row, to, size_.width);
#endif
      resample_row(columns_, row, to, size_.width);
    } else {
      std::memcpy(to, row, in_stride_);
    }
  }

  const platform::RgbaImage& image_;
  platform::Size size_;
  std::size_t in_stride_;
  std::size_t out_stride_;
  bool across_;
  bool down_;
  Taps columns_;
  Taps rows_;
#if defined(__SSE2__)
  bool in_pairs_;
  PairWeights weights_;
  PairResampler resample_pairs_;
  bool down_in_pairs_;
  PairWeights row_weights_;
#endif
};

// A thread pays off from about half a million input pixels (well under a
// millisecond of work); a fifth band made a 4K resize no faster.
std::uint32_t band_count(const platform::RgbaImage& image, platform::Size size) {
  return base::band_count(static_cast<std::size_t>(image.width) * image.height, std::size_t{1} << 19, 4, size.height);
}

}  // namespace

platform::RgbaImage resize_in_bands(const platform::RgbaImage& image, platform::Size size, std::uint32_t bands) {
  const Resampler resampler(image, size);
  platform::RgbaImage::Pixels out(static_cast<std::size_t>(size.width) * 4 * size.height);
  bands = std::clamp<std::uint32_t>(bands, 1, size.height);
  std::vector<Resampler::Scratch> scratch(bands, resampler.scratch());
  base::run_in_bands(size.height, bands, [&](std::uint32_t band, std::uint32_t from, std::uint32_t to) {
    resampler.run(scratch[band], from, to, out.data());
  });
  if (std::any_of(scratch.begin(), scratch.end(), [](const auto& band) { return band.transparent; })) {
    unpremultiply(out.data(), out.size());
  }
  return platform::RgbaImage{size.width, size.height, std::move(out)};
}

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
    return unexpected(
        ScreenCaptureError{ScreenCaptureError::Kind::Resize, "the picture's pixels do not match its size"});
  }
  const platform::Size size = fit_longest_side(image.width, image.height, max_side);
  if (size.width == image.width && size.height == image.height) return image;

  auto resized = resize_in_bands(image, size, band_count(image, size));
  if (resized.pixels.size() < static_cast<std::size_t>(size.width) * 4 * size.height) {
    return unexpected(
        ScreenCaptureError{ScreenCaptureError::Kind::Resize, "Failed to construct RgbaImage from resized buffer"});
  }
  return resized;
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
