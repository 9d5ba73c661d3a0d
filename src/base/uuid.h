// Random version-4 UUIDs in their 36-character lowercase hyphenated form, the
// ids of requests, segments and records.
#pragma once

#include <string>
#include <string_view>

namespace parlune::base {

std::string new_uuid_v4();

// True for a UUID in any text form ids arrive in: 32 hexadecimal digits; the
// hyphenated 8-4-4-4-12 form; that form in braces; or after "urn:uuid:" (any
// letter case). Digits of either case.
bool is_uuid_text(std::string_view text);

}  // namespace parlune::base
