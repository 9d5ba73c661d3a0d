/*
 * Makes random UUIDs through libuuid and reads UUID text back into sixteen bytes. parse_uuid picks
 * the accepted form by length and punctuation, drops any wrapping, then packs the digits two to a
 * byte. is_uuid_text runs the same parse and discards the value, so the two always agree.
 */
#include "base/uuid.h"

#include <uuid/uuid.h>

namespace parlune::base {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_hyphenated(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_hex(text[i])) return false;
  }
  return true;
}

// Only `text` is folded, and only for ASCII letters, so `prefix` must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string new_uuid_v4() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  // Room for 36 characters and the terminating NUL that libuuid writes; the returned string leaves
  // the NUL out.
  char text[37];
  uuid_unparse_lower(bytes, text);
  return std::string(text, 36);
}

bool is_uuid_text(std::string_view text) { return parse_uuid(text).has_value(); }

std::optional<UuidValue> parse_uuid(std::string_view text) {
  std::string_view digits;
  if (text.size() == 32) {
    digits = text;
  } else if (text.size() == 38 && text.front() == '{' && text.back() == '}' && is_hyphenated(text.substr(1, 36))) {
    digits = text.substr(1, 36);
  } else if (text.size() == 45 && starts_with_ignoring_case(text, "urn:uuid:") && is_hyphenated(text.substr(9))) {
    digits = text.substr(9);
  } else if (is_hyphenated(text)) {
    digits = text;
  } else {
    return std::nullopt;
  }
  UuidValue value{};
  std::size_t nibble = 0;
  for (char c : digits) {
    if (c == '-') continue;
    if (!is_hex(c)) return std::nullopt;
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // The first digit of a pair fills the high half: "a7" gives 0xa0, then 0xa7.
    value[nibble / 2] = static_cast<std::uint8_t>(value[nibble / 2] | (nibble % 2 == 0 ? digit << 4 : digit));
    ++nibble;
  }
  return value;
}

}  // namespace parlune::base
