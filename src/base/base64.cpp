#include "base/base64.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/row_bands.h"

namespace parlune::base {
namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// Whole groups of three bytes, whose text stands alone: the rows that a big
// input (a screenshot's file) is encoded in, in bands side by side.
constexpr std::size_t kRowBytes = 3 * 1024;
constexpr std::size_t kRowsPerBand = 64;  // 192 KB, about a millisecond

// `count` bytes, at least one, as text at `to`. The library ends its text
// with a zero; the last group's goes to a scratch, so that it never lands on
// the first character of the next band.
void encode_band(const unsigned char* from, std::size_t count, char* to) {
  const std::size_t last = (count - 1) / 3 * 3;
  sodium_bin2base64(to, last / 3 * 4 + 1, from, last, kVariant);
  char tail[5];
  sodium_bin2base64(tail, sizeof tail, from + last, count - last, kVariant);
  std::memcpy(to + last / 3 * 4, tail, 4);
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t rows = (bytes.size() + kRowBytes - 1) / kRowBytes;
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(rows, std::numeric_limits<std::uint32_t>::max()));
  const std::uint32_t bands = rows == count ? band_count(rows, kRowsPerBand, 4, count) : 1;
  if (bands == 1) {
    sodium_bin2base64(encoded.data(), encoded.size(), in, bytes.size(), kVariant);
  } else {
    run_in_bands(count, bands, [&](std::uint32_t, std::uint32_t from, std::uint32_t to) {
      const std::size_t begin = from * kRowBytes;
      const std::size_t end = std::min(to * kRowBytes, bytes.size());
      encode_band(in + begin, end - begin, encoded.data() + begin / 3 * 4);
    });
  }
  encoded.pop_back();  // the terminating zero the library writes
  return encoded;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string bytes(text.size() / 4 * 3, '\0');
  std::size_t length = 0;
  // No end pointer: text after the padding is an error, not ignored.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace parlune::base
