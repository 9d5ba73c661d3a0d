// Pictures for the screen tests: reproducible fixtures, the files the encoders
// write decoded back with libpng and libjpeg, and ImageMagick's view of a file.
#pragma once

#include "support/file_bytes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/screen_capture.h"

namespace parlune::test {

// A diagonal gradient with seeded noise of +-`noise` on every channel; opaque.
platform::RgbaImage gradient_noise_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed, int noise = 24);
// Every channel drawn uniformly from 0-255 (alpha 255): the hardest picture to compress.
platform::RgbaImage saturated_noise_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed);
platform::RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                std::uint8_t b, std::uint8_t a = 255);
// Paints a solid block of the colour over the picture, clipped to it.
void fill_block(platform::RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

std::optional<platform::RgbaImage> decode_png(const std::string& file);
// RGB decoded, alpha 255.
std::optional<platform::RgbaImage> decode_jpeg(const std::string& file);

// ImageMagick's `identify -format "%m %w %h %Q"` of the file, e.g. "JPEG 2048 1152 85".
std::string identify(const std::string& file);

// The largest difference of any byte, or none when the sizes differ.
std::optional<int> max_channel_difference(const platform::RgbaImage& a, const platform::RgbaImage& b);

}  // namespace parlune::test
