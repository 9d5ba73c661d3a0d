/*
 * Runs an httplib server on a loopback port in a thread of its own, records each request and hands
 * it to the first route that fits. A handler can answer through a ChunkFeed: one side pushes
 * pieces, while the server's worker blocks in next() and writes them out as they come. Requests,
 * routes, feeds and the closing flag share one mutex, and a condition variable wakes the waiting
 * calls. Teardown has to release blocked workers before the server is stopped.
 */
#include "support/http_peer.h"

#include <sys/socket.h>

#include <limits>
#include <set>
#include <stdexcept>

namespace parlune::test {

namespace {

// Enough workers for the handlers a test keeps waiting at once.
constexpr std::size_t kWorkers = 16;

}  // namespace

// An absent header and an empty one both give an empty string.
std::string PeerRequest::header(const std::string& name) const {
  auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

void ChunkFeed::push(std::string piece) {
  {
    std::lock_guard lock(mutex_);
    pieces_.push_back(std::move(piece));
  }
  changed_.notify_all();
}

void ChunkFeed::finish() {
  {
    std::lock_guard lock(mutex_);
    // A feed already dropped stays dropped, so a late finish() cannot turn a cut response into a
    // complete one.
    if (end_ == End::Open) end_ = End::Finished;
  }
  changed_.notify_all();
}

void ChunkFeed::drop() {
  {
    std::lock_guard lock(mutex_);
    end_ = End::Dropped;
  }
  changed_.notify_all();
}

// Unlike drop(), this also discards the queued pieces, so a worker has nothing left to send and
// ends its response at once.
void ChunkFeed::close() {
  {
    std::lock_guard lock(mutex_);
    pieces_.clear();
    end_ = End::Dropped;
  }
  changed_.notify_all();
}

// Blocks until there is a piece or an end. The end counts only when no piece is returned: after
// two pushes and finish(), the calls give the first piece, the second, then nullopt with Finished.
std::optional<std::string> ChunkFeed::next(End& end) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !pieces_.empty() || end_ != End::Open; });
  end = end_;
  // Pieces pushed before a drop still go out; the peer shutting down drops at once.
  if (pieces_.empty()) return std::nullopt;
  std::string piece = std::move(pieces_.front());
  pieces_.pop_front();
  return piece;
}

HttpPeer::HttpPeer(Scheme scheme, const std::vector<std::string>& names, int port) {
  if (scheme == Scheme::Https) {
    certificate_ = std::make_unique<SelfSignedCertificate>(names);
    auto tls = std::make_unique<httplib::SSLServer>(certificate_->certificate(), certificate_->key());
    // OpenSSL takes a plain function as callback, so the peer travels in the context for
    // on_tls_state() to find.
    SSL_CTX_set_app_data(tls->ssl_context(), this);
    SSL_CTX_set_info_callback(tls->ssl_context(), &HttpPeer::on_tls_state);
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // A response's head and its first piece go out in separate writes: without this,
  // the second waits for the client's delayed acknowledgement (some 40 ms).
  server_->set_tcp_nodelay(true);
  // A connection serves any number of requests, not the library's five.
  server_->set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  // The server asks for its workers once it is running, which is when stop() works.
  server_->new_task_queue = [this] {
    {
      std::lock_guard lock(mutex_);
      listening_ = true;
    }
    changed_.notify_all();
    return new httplib::ThreadPool(kWorkers);
  };
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    serve(request, response, nullptr);
  });
  server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) { serve(request, response, &reader); });
  if (port == 0) {
    port = server_->bind_to_any_port("127.0.0.1");
  } else if (!server_->bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  // Thrown before the thread starts, so a failed bind leaves no thread to join.
  if (port <= 0) throw std::runtime_error("test HTTP peer: cannot bind 127.0.0.1");
  origin_ = std::string(scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Without this wait, a peer destroyed right away could call stop() too early and then join a
  // thread that goes on listening.
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return listening_; });
}

HttpPeer::~HttpPeer() {
  std::vector<std::weak_ptr<ChunkFeed>> feeds;
  {
    std::lock_guard lock(mutex_);
    // Set before the feeds are closed: it frees handlers waiting in hold(), and a stream opened
    // from now on is closed as it is made.
    closing_ = true;
    feeds.swap(feeds_);
  }
  changed_.notify_all();
  for (auto& weak : feeds) {
    if (auto feed = weak.lock()) feed->close();
  }
  server_->stop();
  thread_.join();
}

void HttpPeer::on(std::string method, const std::string& path_pattern, PeerHandler handler) {
  std::lock_guard lock(mutex_);
  // Routes are tried in the order added, and the pattern must match the whole path: "/a" does not
  // take "/a/b".
  routes_.push_back(Route{std::move(method), std::regex(path_pattern), std::move(handler)});
}

std::shared_ptr<ChunkFeed> HttpPeer::stream(httplib::Response& response, const std::string& content_type,
                                            std::optional<std::size_t> length) {
  auto feed = std::make_shared<ChunkFeed>();
  {
    std::lock_guard lock(mutex_);
    if (closing_) feed->close();
    feeds_.push_back(feed);
    untaken_feeds_.push_back(feed);
  }
  changed_.notify_all();
  if (length) {
    // The provider shares ownership of the feed, which therefore lives as long as the response
    // needs it. The library stops asking once the announced length is written; a feed that ends
    // sooner returns false, which cuts the connection.
    response.set_content_provider(*length, content_type, [feed](std::size_t, std::size_t, httplib::DataSink& sink) {
      ChunkFeed::End end;
      auto piece = feed->next(end);
      return piece && sink.write(piece->data(), piece->size());
    });
  } else {
    response.set_chunked_content_provider(content_type, [feed](std::size_t, httplib::DataSink& sink) {
      ChunkFeed::End end;
      if (auto piece = feed->next(end)) return sink.write(piece->data(), piece->size());
      // Only a finished feed writes the closing chunk; after a drop the client sees a body that
      // breaks off.
      if (end != ChunkFeed::End::Finished) return false;
      sink.done();
      return true;
    });
  }
  return feed;
}

std::shared_ptr<ChunkFeed> HttpPeer::wait_for_feed() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !untaken_feeds_.empty(); });
  auto feed = std::move(untaken_feeds_.front());
  untaken_feeds_.pop_front();
  return feed;
}

// Keeps the calling handler, and with it one of the workers, until the peer is destroyed.
void HttpPeer::hold() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closing_; });
}

std::vector<PeerRequest> HttpPeer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpPeer::forget_requests() {
  std::lock_guard lock(mutex_);
  // Swapping with an empty vector also gives back the memory, which clear() would keep.
  std::vector<PeerRequest>().swap(requests_);
}

std::size_t HttpPeer::connections() const {
  std::lock_guard lock(mutex_);
  // Connections are told apart by the client's port: three requests over one kept connection count
  // as one. A connection that sent no request is not counted.
  std::set<int> ports;
  for (const auto& request : requests_) ports.insert(request.remote_port);
  return ports.size();
}

int HttpPeer::handshakes() const {
  std::lock_guard lock(mutex_);
  return handshakes_;
}

void HttpPeer::close_kept_connections() {
  std::lock_guard lock(mutex_);
  // The server's worker sees the end of its socket and closes it.
  for (int socket : tls_sockets_) shutdown(socket, SHUT_RDWR);
  tls_sockets_.clear();
}

void HttpPeer::on_tls_state(const SSL* ssl, int where, int) {
  // OpenSSL reports many state changes here; only a completed handshake is counted.
  if ((where & SSL_CB_HANDSHAKE_DONE) == 0) return;
  auto* peer = static_cast<HttpPeer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  std::lock_guard lock(peer->mutex_);
  ++peer->handshakes_;
  peer->tls_sockets_.push_back(SSL_get_fd(ssl));
}

bool HttpPeer::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // A request counts once it is recorded, even while its handler is still running; false means the
  // limit passed first.
  return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void HttpPeer::serve(const httplib::Request& request, httplib::Response& response,
                     const httplib::ContentReader* reader) {
  PeerRequest record{request.method,      request.path,  request.params, request.headers, {}, {},
                     request.remote_port, request.target};
  if (!reader) {
    record.body = request.body;
  } else if (request.is_multipart_form_data()) {
    (*reader)(
        [&](const httplib::MultipartFormData& part) {
          record.parts.push_back(part);
          return true;
        },
        [&](const char* data, std::size_t length) {
          // A part's header callback runs before its content, which may come in several runs, so
          // the bytes belong to the last part added.
          record.parts.back().content.append(data, length);
          return true;
        });
  } else {
    (*reader)([&](const char* data, std::size_t length) {
      record.body.append(data, length);
      return true;
    });
  }
  // The handler is copied and called after the lock is released, because it may call stream() or
  // hold(), which take the same mutex.
  PeerHandler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(record);
    for (const auto& route : routes_) {
      if (route.method == record.method && std::regex_match(record.path, route.path)) {
        handler = route.handler;
        break;
      }
    }
  }
  changed_.notify_all();
  if (handler) {
    handler(record, response);
  } else {
    response.status = 404;
  }
}

// Every line of the data gets its own "data: " prefix, and a blank line ends the event. Data
// "a\nb" with event "x" gives "event: x", "data: a", "data: b" and the blank line; empty data
// still gives one empty data line.
std::string sse_event(std::string_view data, std::string_view event) {
  std::string out;
  if (!event.empty()) out.append("event: ").append(event).append("\n");
  std::size_t start = 0;
  while (true) {
    auto end = data.find('\n', start);
    out.append("data: ").append(data.substr(start, end == std::string_view::npos ? end : end - start)).append("\n");
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out.append("\n");
  return out;
}

}  // namespace parlune::test
