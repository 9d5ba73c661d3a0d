// What comes back from an HTTP exchange: the status and headers of the final
// response, and its body either whole or piece by piece.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_headers.h"

namespace parlune::net {

struct ResponseHead {
  int status = 0;
  Headers headers{};
};

// The body length the head announces, when Content-Length is a plain number.
std::optional<std::uint64_t> announced_length(const ResponseHead& head);

struct Response : ResponseHead {
  std::string body{};
};

// Receives a streamed response. on_head runs once, as the final response's
// header block ends (before any body byte, and before a body the head announces
// as too long is refused); on_body runs for each piece as it
// arrives. Either returning false ends the transfer early, which the caller
// then gets as a success carrying the head.
struct StreamHandler {
  std::function<bool(const ResponseHead&)> on_head;  // may be empty
  std::function<bool(std::string_view)> on_body;
};

}  // namespace parlune::net
