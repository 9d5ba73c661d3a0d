// Runs one prepared libcurl transfer on the thread that drives it: hands the
// response to a StreamHandler and enforces the deadline, the inactivity limit,
// the body cap and cancellation. Internal to the HTTP client.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "base/result.h"
#include "net/arrival_deadline.h"
#include "net/http_error.h"
#include "net/http_response.h"
#include "net/kept_sockets.h"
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
  // The request must reach the server once at most: it is never sent again.
  bool once = false;
};

// The easy handle goes on its own multi handle for the transfer's life; the
// handler must outlive the transfer. One thread at a time drives it.
class CurlTransfer {
 public:
  struct State;

  CurlTransfer(CURL* easy, CURLM* multi, KeptSockets& sockets, TransferLimits limits, const StreamHandler& handler,
               rt::CancellationToken token);
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;
  // A transfer still going is cut off, and its connection closed.
  ~CurlTransfer();

  // Why it cannot start: the token has fired, or curl refused the handle.
  std::optional<HttpError> begin();
  // Reads until `ready` (may be empty) holds after a read, `wait` (may be null)
  // fires, or the transfer ends; true while it goes on. Once `ready` holds, what
  // else has arrived waits for the next call.
  bool advance(const std::function<bool()>& ready, const rt::CancellationToken* wait);
  // The handler has all it wants: the rest of the body is read and dropped.
  void stop();
  // Once advance has given false: the final head, or why the transfer failed.
  // Rethrows what the handler threw.
  Result<ResponseHead, HttpError> finish();

 private:
  // The exchange so far is dropped and the request goes out again on a new
  // connection; why not, when curl refuses.
  std::optional<HttpError> repeat_on_new_connection();

  CURLM* multi_;
  TransferLimits limits_;
  rt::CancellationToken token_;
  std::unique_ptr<State> transfer_;
  bool added_ = false;
  bool ended_ = false;
  std::optional<HttpError> stop_;  // why the loop ended it, when it was not curl
  CURLcode code_ = CURLE_OK;
};

HttpError too_large_error(std::size_t max_body_bytes);

}  // namespace parlune::net
