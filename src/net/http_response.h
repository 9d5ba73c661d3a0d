// What comes back from an HTTP exchange: the status and headers of the final
// response, and its body either whole or piece by piece.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "net/http_headers.h"

namespace parlune::net {

struct ResponseHead {
  int status = 0;
  Headers headers{};
};

struct Response : ResponseHead {
  std::string body{};
};

// Receives a streamed response. on_head runs once, before the first body bytes
// (or at the end when the body is empty); on_body runs for each piece as it
// arrives. Either returning false ends the transfer early, which the caller
// then gets as a success carrying the head.
struct StreamHandler {
  std::function<bool(const ResponseHead&)> on_head;  // may be empty
  std::function<bool(std::string_view)> on_body;
};

}  // namespace parlune::net
