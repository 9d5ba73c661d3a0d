/*
 * Computes the icon pixel by pixel from three circles: the disc sets the alpha, and a second
 * circle with a third cut out of it sets how far the colour moves from violet to near white. All
 * measures are fractions of the size, so the shape scales with it; size 0 gives an empty pixel
 * buffer.
 */
#include "lib/app_icon.h"

#include <algorithm>
#include <cmath>

namespace parlune::lib {
namespace {

// Coverage of a disc edge over one pixel, for smooth edges.
double coverage(double distance, double radius) { return std::clamp(radius - distance + 0.5, 0.0, 1.0); }

}  // namespace

platform::Icon app_icon(std::uint32_t size) {
  platform::Icon icon{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
  const double centre = size / 2.0;
  const double radius = size * 0.46;
  const double moon = size * 0.26;
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      // Distances are measured from the pixel's centre, hence the half.
      const double px = x + 0.5;
      const double py = y + 0.5;
      const double disc = coverage(std::hypot(px - centre, py - centre), radius);
      // At size 100 the moon has radius 26 around (43, 45), and the circle cut from it has radius
      // 23.4 around (54, 39), which leaves a crescent open to the upper right.
      const double lit = coverage(std::hypot(px - centre * 0.86, py - centre * 0.9), moon) *
                         (1.0 - coverage(std::hypot(px - centre * 1.08, py - centre * 0.78), moon * 0.9));
      auto* pixel = &icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      // Blends each channel between its two end values: red is 108 at lit 0, 177 at 0.5 and 246 at
      // 1. The colour is not multiplied by the alpha.
      pixel[0] = static_cast<std::uint8_t>(std::lround(108 + (246 - 108) * lit));
      pixel[1] = static_cast<std::uint8_t>(std::lround(76 + (240 - 76) * lit));
      pixel[2] = static_cast<std::uint8_t>(std::lround(230 + (255 - 230) * lit));
      pixel[3] = static_cast<std::uint8_t>(std::lround(255 * disc));
    }
  }
  return icon;
}

}  // namespace parlune::lib
