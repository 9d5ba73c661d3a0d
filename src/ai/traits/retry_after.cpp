/*
 * Reads a retry delay in whole seconds by narrowing the text step by step, and gives nothing as
 * soon as a check fails.
 */
#include "ai/traits/retry_after.h"

#include <algorithm>
#include <charconv>

namespace parlune::ai {

std::optional<std::uint64_t> parse_retry_after(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view text = *value;
  const bool visible = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte <= 0x7E) || byte == '\t';
  });
  if (!visible) return std::nullopt;
  // One sign is dropped, so "+120" gives 120, while "++5" leaves "+5" and fails the digit check,
  // as does " 5" with its space.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seconds;
}

}  // namespace parlune::ai
