// A real HTTP(S) server on 127.0.0.1 (an ephemeral port) for tests: handlers are
// registered by method and path, responses can be streamed piece by piece under
// the test's control, and every request received is recorded.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/self_signed_certificate.h"

namespace parlune::test {

struct PeerRequest {
  std::string method;
  std::string path;
  httplib::Params params;                         // query parameters
  httplib::Headers headers;                       // names compare case-insensitively
  std::string body;                               // empty for a multipart body, which goes to parts
  std::vector<httplib::MultipartFormData> parts;  // in the order sent
  int remote_port = 0;
  std::string target{};  // the request target as sent, before any decoding

  // The first value of the header, or "" when it is absent.
  std::string header(const std::string& name) const;
};

using PeerHandler = std::function<void(const PeerRequest&, httplib::Response&)>;

// The body of one streamed response, fed by the test while the client reads.
class ChunkFeed {
 public:
  void push(std::string piece);
  void finish();  // the body ends normally
  void drop();    // the connection closes where the body stands

 private:
  friend class HttpPeer;
  enum class End { Open, Finished, Dropped };
  void close();  // the peer shuts down: pending pieces are discarded
  // The next piece, or nothing once the body has ended or dropped.
  std::optional<std::string> next(End& end);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  End end_ = End::Open;
};

class HttpPeer {
 public:
  enum class Scheme { Http, Https };

  // An Https peer's certificate also names the given hosts; port 0 takes any free port.
  explicit HttpPeer(Scheme scheme = Scheme::Http, const std::vector<std::string>& names = {}, int port = 0);
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  // "http://127.0.0.1:PORT" (or https).
  const std::string& origin() const { return origin_; }
  std::string url(std::string_view path) const { return origin_ + std::string(path); }
  // The PEM text a client must trust to reach an Https peer.
  const std::string& certificate_pem() const { return certificate_->pem(); }

  // path_pattern is a regular expression matched against the whole path. A request
  // that matches no handler gets 404.
  void on(std::string method, const std::string& path_pattern, PeerHandler handler);
  void get(const std::string& path_pattern, PeerHandler handler) { on("GET", path_pattern, std::move(handler)); }
  void post(const std::string& path_pattern, PeerHandler handler) { on("POST", path_pattern, std::move(handler)); }

  // Makes response's body the feed's pieces: chunked, or with Content-Length when
  // a length is given. Feeds still open when the peer shuts down are dropped.
  std::shared_ptr<ChunkFeed> stream(httplib::Response& response, const std::string& content_type,
                                    std::optional<std::size_t> length = std::nullopt);

  // The feed of the next streamed response not yet handed out, waiting for a
  // handler to make it: lets the test thread drive a stream.
  std::shared_ptr<ChunkFeed> wait_for_feed();

  // Blocks the calling handler until the peer shuts down: a peer that took the
  // request and stays silent.
  void hold() const;

  std::vector<PeerRequest> requests() const;
  // Drops the requests recorded so far, for a long run that does not read them.
  void forget_requests();
  // The TCP connections the requests so far came on.
  std::size_t connections() const;
  // The TLS handshakes an Https peer has completed, resumed ones included.
  int handshakes() const;
  // An Https peer closes every connection it has kept open, as a service does
  // with idle ones, without a word to the client.
  void close_kept_connections();
  // Waits until at least count requests have arrived; false when limit passed first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  struct Route {
    std::string method;
    std::regex path;
    PeerHandler handler;
  };

  void serve(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);

  static void on_tls_state(const SSL* ssl, int where, int value);

  std::unique_ptr<SelfSignedCertificate> certificate_;
  int handshakes_ = 0;              // guarded by mutex_
  std::vector<int> tls_sockets_{};  // guarded by mutex_
  std::unique_ptr<httplib::Server> server_;
  std::string origin_;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool listening_ = false;
  bool closing_ = false;
  std::vector<Route> routes_;
  std::vector<PeerRequest> requests_;
  std::vector<std::weak_ptr<ChunkFeed>> feeds_;
  std::deque<std::shared_ptr<ChunkFeed>> untaken_feeds_;
};

// One server-sent event: an optional "event:" line, then the data split into
// "data:" lines, then the blank line.
std::string sse_event(std::string_view data, std::string_view event = {});

}  // namespace parlune::test
