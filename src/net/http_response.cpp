/*
 * Reads a body length from the head, using std::from_chars.
 */
#include "net/http_response.h"

#include <charconv>

namespace parlune::net {

std::optional<std::uint64_t> announced_length(const ResponseHead& head) {
  const auto text = head.headers.get("Content-Length");
  if (!text) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  // The number must fill the whole text: "12, 12" stops at the comma and gives nothing.
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return length;
}

}  // namespace parlune::net
