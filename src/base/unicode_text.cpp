#include "base/unicode_text.h"

#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace parlune::base {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}  // namespace

namespace {

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The length of the all-ASCII prefix of text from pos on, eight bytes at a time.
std::size_t ascii_run(std::string_view text, std::size_t pos) {
  const std::size_t start = pos;
  while (pos + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
    pos += 8;
  }
  while (pos < text.size() && is_ascii(text[pos])) ++pos;
  return pos - start;
}
// The ASCII members of is_unicode_space.
bool is_ascii_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return value;
}

std::string_view trim_unicode_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the first byte of the last character; a malformed tail byte
    // stands for itself.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    const char32_t last = next_char(text.substr(0, end), pos);
    if (pos != end) start = end - 1;
    if (pos != end || !is_unicode_space(last)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    if (!is_unicode_space(next_char(text, at))) break;
    pos = at;
  }
  return trim_unicode_space_end(text.substr(pos));
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII bytes are whole characters: only the rest needs decoding.
    const std::size_t run = ascii_run(text, pos);
    pos += run;
    count += run;
    if (pos < text.size()) {
      next_char(text, pos);
      ++count;
    }
  }
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < limit && pos < text.size(); ++taken) next_char(text, pos);
  return text.substr(0, pos);
}

std::string_view last_chars(std::string_view text, std::size_t limit) {
  const std::size_t total = count_chars(text);
  if (total <= limit) return text;
  return text.substr(first_chars(text, total - limit).size());
}

std::size_t count_words(std::string_view text, std::size_t limit) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size() && words < limit;) {
    const bool space = is_unicode_space(next_char(text, pos));
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

bool starts_with_unicode_space(std::string_view text) {
  std::size_t pos = 0;
  return !text.empty() && is_unicode_space(next_char(text, pos));
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

std::string collapse_unicode_space(std::string_view text) {
  // Written through a pointer into a buffer as long as the text (the result
  // is never longer), eight bytes at a time over runs of visible ASCII.
  std::string out(text.size(), '\0');
  char* const begin = out.data();
  char* to = begin;
  const char* const data = text.data();
  bool pending_space = false;
  const auto word_start = [&] {
    if (pending_space) *to++ = ' ';
    pending_space = false;
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    // A run of ASCII that is not white space is copied whole.
    while (pos + 8 <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + pos, 8);
      // A byte below 0x21 or from 0x80 on sets its top bit in one of the two.
      if (((word - 0x2121212121212121ULL) | word) & 0x8080808080808080ULL) break;
      pos += 8;
    }
    while (pos < text.size() && is_ascii(text[pos]) && !is_ascii_space(text[pos])) ++pos;
    if (pos > at) {
      word_start();
      std::memcpy(to, data + at, pos - at);
      to += pos - at;
      continue;
    }
    if (is_ascii_space(text[pos])) {
      pending_space = to != begin;
      ++pos;
      continue;
    }
    if (is_unicode_space(next_char(text, pos))) {
      pending_space = to != begin;
      continue;
    }
    word_start();
    std::memcpy(to, data + at, pos - at);
    to += pos - at;
  }
  out.resize(static_cast<std::size_t>(to - begin));
  return out;
}

std::string to_lower_full(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::size_t count_utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t run = ascii_run(text, pos);
    pos += run;
    units += run;
    if (pos < text.size()) units += next_char(text, pos) > 0xFFFF ? 2 : 1;
  }
  return units;
}

}  // namespace parlune::base
