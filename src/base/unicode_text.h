// UTF-8 text measured the way the Unicode rules count it: white space is the
// White_Space property, lengths are scalar values, cuts never split a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parlune::base {

bool is_unicode_space(char32_t c);

// Decodes the character at `pos` and advances `pos` past it. A byte that does
// not start a well-formed sequence counts as one character of its own, U+FFFD.
char32_t next_char(std::string_view text, std::size_t& pos);

std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);

std::size_t count_chars(std::string_view text);

// The first `limit` characters (the whole text when it is shorter).
std::string_view first_chars(std::string_view text, std::size_t limit);

// The last `limit` characters (the whole text when it is shorter).
std::string_view last_chars(std::string_view text, std::size_t limit);

// Maximal runs of non-space characters, counted up to `limit`.
std::size_t count_words(std::string_view text, std::size_t limit = static_cast<std::size_t>(-1));

bool starts_with_unicode_space(std::string_view text);

// True when the text holds no character other than white space.
bool is_blank(std::string_view text);

// Every run of white space replaced by one space, none at either end.
std::string collapse_unicode_space(std::string_view text);
// The same written at `to`, which has room for the text and sixteen bytes
// more; returns the end of what it wrote.
char* collapse_unicode_space_to(std::string_view text, char* to);

// The full Unicode lower-case mapping (one character may become several).
std::string to_lower_full(std::string_view text);

// UTF-16 code units: a character above U+FFFF counts two.
std::size_t count_utf16_units(std::string_view text);

}  // namespace parlune::base
