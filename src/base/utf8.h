// Checks and cuts on UTF-8 bytes that texts from outside (service bodies,
// decoder output) go through before they are used as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parlune::base {

// Length of the well-formed UTF-8 sequence starting at text[at] (1 for ASCII),
// or 0 when none starts there.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or values above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The bytes as text, each byte that starts no well-formed sequence replaced by U+FFFD.
std::string to_lossy_utf8(std::string_view bytes);

// The largest offset at or below `limit` that does not fall inside a
// character (the text's size when it is shorter). The text must be valid UTF-8.
std::size_t floor_char_boundary(std::string_view text, std::size_t limit);

}  // namespace parlune::base
