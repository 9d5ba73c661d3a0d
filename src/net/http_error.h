// The failures of an HTTP exchange, by the kinds callers act on. Messages are
// fixed texts: they never carry a header, a URL or a key.
#pragma once

#include <string>

namespace parlune::net {

enum class HttpErrorKind {
  InvalidRequest,  // bad URL, header or form part; nothing was sent
  Connect,         // name resolution, TCP or TLS set-up failed
  ConnectTimeout,
  TotalTimeout,
  InactivityTimeout,
  ArrivalTimeout,  // the request's arrival deadline passed first
  Cancelled,
  TooLarge,   // the response body passed the request's cap
  Redirect,   // a redirect that is not https, or too many hops
  Transport,  // any other failure while sending or receiving
};

struct HttpError {
  HttpErrorKind kind;
  std::string message;

  bool is_timeout() const {
    return kind == HttpErrorKind::ConnectTimeout || kind == HttpErrorKind::TotalTimeout ||
           kind == HttpErrorKind::InactivityTimeout || kind == HttpErrorKind::ArrivalTimeout;
  }
};

}  // namespace parlune::net
