// Runs one prepared libcurl transfer on the calling thread: hands the response to
// a StreamHandler and enforces the deadline, the inactivity limit, the body cap
// and cancellation. Internal to the HTTP client.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "base/result.h"
#include "net/arrival_deadline.h"
#include "net/curl_pool.h"
#include "net/http_error.h"
#include "net/http_response.h"
#include "rt/cancellation_token.h"

namespace parlune::net {

struct TransferLimits {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::optional<std::chrono::milliseconds> inactivity;
  // Refuses a longer body, one the head announces as soon as the head is handed on.
  std::optional<std::size_t> max_body_bytes;
  const ArrivalDeadline* arrival = nullptr;
  // curl follows redirects: a redirect's head is no answer of its own.
  bool follows_redirects = false;
};

Result<ResponseHead, HttpError> run_transfer(const CurlPool::Lease& lease, const TransferLimits& limits,
                                             const StreamHandler& handler, const rt::CancellationToken& token);

HttpError too_large_error(std::size_t max_body_bytes);

}  // namespace parlune::net
