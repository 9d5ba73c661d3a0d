/*
 * Walks UTF-8 by the length of each sequence. utf8_sequence_length holds the byte rules; the
 * validity check and the lossy conversion both step by what it returns and take 0 as a malformed
 * byte. floor_char_boundary looks only at continuation bits, so it relies on valid input.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace parlune::base {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The lead byte is read unchecked, so `at` must be below text.size().
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first, so a sequence cut off by the end of the text returns 0 before its
  // second byte is read. E0 80 80 fails here, as 80 is below the low bound A0.
  if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!is_continuation(byte(at + k))) return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    // Runs of ASCII go eight bytes at a time.
    if (end - p >= 8) {
      std::uint64_t word;
      // Copied because p may be unaligned for a 64-bit read. A top bit set in any of the eight
      // bytes means non-ASCII, and the code below then takes one character.
      std::memcpy(&word, p, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t offset = static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(bytes.data()));
    const std::size_t length = utf8_sequence_length(bytes, offset);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::string to_lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      // Only one byte is passed over, so the next is judged afresh: E2 82 41 becomes U+FFFD,
      // U+FFFD, "A".
      ++at;
    } else {
      text.append(bytes, at, length);
      at += length;
    }
  }
  return text;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t limit) {
  // Past this line text[limit] is readable. In 61 C3 A9, limit 2 lands on A9 and steps back to 1.
  if (limit >= text.size()) return text.size();
  while (limit > 0 && is_continuation(static_cast<unsigned char>(text[limit]))) --limit;
  return limit;
}

}  // namespace parlune::base
