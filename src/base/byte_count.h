// How often one byte value occurs in a text, read sixteen bytes at a time: a
// text's lines or paragraphs are bounded by it before the text is split.
#pragma once

#include <cstddef>
#include <string_view>

namespace parlune::base {

std::size_t count_byte(std::string_view text, char byte);

}  // namespace parlune::base
