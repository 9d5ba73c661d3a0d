// Random version-4 UUIDs in their 36-character lowercase hyphenated form, the
// ids of requests, segments and records.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlune::base {

std::string new_uuid_v4();

// True for a UUID in any text form ids arrive in: 32 hexadecimal digits; the
// hyphenated 8-4-4-4-12 form; that form in braces; or after "urn:uuid:" (any
// letter case). Digits of either case.
bool is_uuid_text(std::string_view text);

// The 128-bit value of a UUID in any of those forms, so that every spelling of
// one UUID names one thing; nothing for any other text.
using UuidValue = std::array<std::uint8_t, 16>;
std::optional<UuidValue> parse_uuid(std::string_view text);

}  // namespace parlune::base
