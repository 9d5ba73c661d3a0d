// The HTTP(S) client every outside service goes through. One object per set of
// options, shared by reference and safe to use from many threads at once.
// Idle connections are kept per host, shared by all the clients alive, so every
// client talking to one service reuses the same warm connection.
//
// A request goes out once. A kept connection with anything waiting on it (an
// answer nobody asked for, stray bytes, its end) is closed, never reused. A
// request is sent again, on a new connection, only when its kept connection
// closed, or answered 408, before a byte of its answer came in: the server then
// never took it, so the repeat cannot do a thing twice. No request is sent again
// once any byte of an answer was read, since the server may have acted on it
// (bytes are counted at the socket: over TLS any record from the server counts),
// and a request marked `once` (a one-time code or grant, which the server spends
// on the first try) goes on a new connection and is never sent again.
#pragma once

#include <chrono>
#include <functional>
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
#ifdef PARLUNE_TESTING
  // PEM certificates trusted instead of the system's, for loopback TLS peers.
  std::string trusted_ca_pem{};
  std::vector<ConnectTo> connect_to{};
#endif
};

// A kept connection idle for longer than this is closed instead of reused: one
// limit for every client, so that the connections a session uses age alike.
std::chrono::seconds idle_connection_limit();
#ifdef PARLUNE_TESTING
// Sets the limit for the whole process from the next request on.
void set_idle_connection_limit(std::chrono::seconds limit);
#endif

// A streamed exchange its reader drives on the reader's own thread, so that a
// piece of the body reaches the reader with no hand-over between threads. The
// request, its arrival deadline and the handler stay the caller's and must
// outlive the stream. One thread at a time drives it.
class HttpStream {
 public:
  struct State;
  explicit HttpStream(std::unique_ptr<State> state);
  HttpStream(HttpStream&&) noexcept;
  HttpStream& operator=(HttpStream&&) noexcept;
  // An exchange still going is cut off, and its connection closed.
  ~HttpStream();

  // Reads until `ready` (may be empty) holds after a read, `wait` (may be null)
  // fires, or the exchange ends; true while it goes on. Once `ready` holds, what
  // else has arrived waits for the next call, so the reader gets the piece it
  // waits for first. The stream's own token ends the exchange; `wait` only ends
  // this call.
  bool advance(const std::function<bool()>& ready, const rt::CancellationToken* wait = nullptr);
  // The handler has all it wants: the rest of the body is read and dropped, so
  // that the connection stays open for the next request.
  void stop();
  // Once advance has given false: the final head, or why the exchange failed.
  Result<ResponseHead, HttpError> finish();

 private:
  std::unique_ptr<State> state_;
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

  // Sends the request and leaves the response to the caller's reads.
  Result<HttpStream, HttpError> open(const Request& request, const StreamHandler& handler,
                                     const rt::CancellationToken& token = {}) const;

  // A request to url's origin would now find a kept connection idle for less
  // than the idle limit, with nothing waiting on it. False for a URL that is
  // not one.
  bool has_warm_connection(const std::string& url) const;

 private:
  ClientOptions options_;
  std::shared_ptr<CurlPool> pool_;
  std::string trust_key_;  // tells apart the idle connections of clients trusting other roots
};

}  // namespace parlune::net
