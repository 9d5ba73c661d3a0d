/*
 * Estimates tokens from a text's characters and words.
 */
#include "profile/token_estimate.h"

#include <algorithm>

#include "base/unicode_text.h"

namespace parlune::profile {

std::uint64_t estimate_tokens(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_space(text);
  if (trimmed.empty()) return 0;
  const std::uint64_t chars = base::count_chars(trimmed);
  const std::uint64_t words = base::count_words(trimmed);
  // For "a b c d", 7 characters give 2 and 4 words give 6, so 6 is returned.
  return std::max((chars + 3) / 4, (4 * words + 2) / 3);
}

}  // namespace parlune::profile
