#include "profile/token_estimate.h"

#include <algorithm>

#include "lib/unicode_text.h"

namespace parlune::profile {

std::uint64_t estimate_tokens(std::string_view text) {
  const std::string_view trimmed = lib::trim_unicode_space(text);
  if (trimmed.empty()) return 0;
  const std::uint64_t chars = lib::count_chars(trimmed);
  const std::uint64_t words = lib::count_words(trimmed);
  return std::max((chars + 3) / 4, (4 * words + 2) / 3);
}

}  // namespace parlune::profile
