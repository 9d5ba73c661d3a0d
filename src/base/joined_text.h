// One compile-time text made of named constant parts, so that a part shared by
// several constants (a column list, say) is written once and they stay constants.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace parlune::base {

namespace detail {
template <const std::string_view&... Parts>
struct JoinedText {
  static constexpr std::size_t kSize = (Parts.size() + ... + 0);
  static constexpr std::array<char, kSize + 1> kChars = [] {
    std::array<char, kSize + 1> chars{};
    auto next = chars.begin();
    ((next = std::copy(Parts.begin(), Parts.end(), next)), ...);
    return chars;
  }();
};
}  // namespace detail

// The parts one after another; each part is a constant with static storage.
template <const std::string_view&... Parts>
inline constexpr std::string_view joined_text{detail::JoinedText<Parts...>::kChars.data(),
                                              detail::JoinedText<Parts...>::kSize};

}  // namespace parlune::base
