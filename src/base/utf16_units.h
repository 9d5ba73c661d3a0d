// The UTF-16 length of text known to be valid UTF-8 (the JSON writer's
// output), read sixteen bytes at a time: each byte that is not a continuation
// byte starts a character, and a four-byte lead adds a second unit. Text that
// may be malformed goes through count_utf16_units (base/unicode_text.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace parlune::base {

std::size_t count_utf16_units_of_valid_utf8(std::string_view text);

}  // namespace parlune::base
