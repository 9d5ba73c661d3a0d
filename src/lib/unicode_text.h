// Text rules in the Unicode sense, on UTF-8: white space is the White_Space
// property, characters are scalar values, lower case is the full mapping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parlune::lib {

// Without white space at either end.
std::string_view trim_white_space(std::string_view text);

// Every run of white space replaced by one space, none at either end.
std::string collapse_white_space(std::string_view text);

// True when the text holds no character other than white space.
bool is_blank(std::string_view text);

// The full Unicode lower-case mapping (one character may become several).
std::string to_lower_full(std::string_view text);

std::size_t count_characters(std::string_view text);    // Unicode scalar values
std::size_t count_utf16_units(std::string_view text);   // a character above U+FFFF counts two

// The first `limit` characters of the text (the whole text when shorter).
std::string_view take_characters(std::string_view text, std::size_t limit);

}  // namespace parlune::lib
