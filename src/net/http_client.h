// The HTTP(S) client every outside service goes through. One object per set of
// options, shared by reference and safe to use from many threads at once.
// Idle connections are kept per host, shared by all the clients alive, so every
// client talking to one service reuses the same warm connection.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "net/http_error.h"
#include "net/http_request.h"
#include "net/http_response.h"
#include "rt/cancellation_token.h"

namespace parlune::net {

class CurlPool;

#ifdef PARLUNE_TESTING
// Requests to `domain` or any of its subdomains on `port` connect to `peer`
// ("HOST:PORT") instead, keeping their host name for TLS and the Host header.
struct ConnectTo {
  std::string domain;
  std::string port;
  std::string peer;
};
#endif

struct ClientOptions {
  Timeouts timeouts{};
  // 0: a redirect comes back to the caller as it is. Above 0: redirects to https
  // addresses are followed, at most this many in a row; any other is refused.
  int max_redirects = 0;
  std::optional<std::chrono::seconds> tcp_keepalive{};
  // A pooled connection idle for longer than this is closed instead of reused.
  std::optional<std::chrono::seconds> idle_connection_lifetime{};
#ifdef PARLUNE_TESTING
  // PEM certificates trusted instead of the system's, for loopback TLS peers.
  std::string trusted_ca_pem{};
  std::vector<ConnectTo> connect_to{};
#endif
};

class HttpClient {
 public:
  explicit HttpClient(ClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and reads the whole response body.
  Result<Response, HttpError> send(const Request& request, const rt::CancellationToken& token = {}) const;

  // Sends the request and hands the response to the handler as it arrives.
  Result<ResponseHead, HttpError> stream(const Request& request, const StreamHandler& handler,
                                         const rt::CancellationToken& token = {}) const;

 private:
  ClientOptions options_;
  std::shared_ptr<CurlPool> pool_;
  std::string trust_key_;  // tells apart the idle connections of clients trusting other roots
};

}  // namespace parlune::net
