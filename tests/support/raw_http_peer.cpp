/*
 * Listens on a loopback port and gives each accepted connection its own thread, which gathers
 * bytes into whole requests, records them and sends back the script's bytes unaltered. The mutex
 * guards the open connections, their idle flags, the request log and the writes to sockets.
 * Shutdown wakes blocked threads by shutting their sockets down, then joins the acceptor before
 * the serving threads.
 */
#include "support/raw_http_peer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace parlune::test {

// Shared by the open list and the serving thread, which alone closes the descriptor. Numbers count
// from 0 in order of acceptance.
struct RawHttpPeer::Connection {
  int fd = -1;
  std::size_t number = 0;
  bool idle = false;  // its last answer is out and it waits for the next request
};

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a client that has
    // gone a failed send instead of a SIGPIPE that ends the test.
    const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The Content-Length of a request head, 0 when it names none.
std::size_t content_length(const std::string& head) {
  std::string lower(head);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The leading line break keeps a name such as X-Content-Length from matching.
  const auto at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // 17 is the length of the searched text. strtoul skips the blank and stops at the line end, so "
  // 12\r\n" gives 12.
  return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

}  // namespace

std::string http_answer(int status, std::string_view body, std::string_view content_type,
                        std::string_view extra_headers) {
  // Each line in extra_headers must bring its own "\r\n", because the blank line follows directly.
  // A body "ok" gets Content-Length 2.
  return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: " + std::string(content_type) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extra_headers) + "\r\n" +
         std::string(body);
}

RawHttpPeer::RawHttpPeer(Script script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 at bind, so the system picks one and getsockname reads it back.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the raw peer cannot listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

RawHttpPeer::~RawHttpPeer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex: a connection accepted at this moment is either already in the list and
    // shut down here, or its acceptor sees the flag and closes it.
    stopping_ = true;
    for (const auto& connection : open_) shutdown(connection->fd, SHUT_RDWR);
  }
  shutdown(listener_, SHUT_RDWR);
  // Joined before the close, so that accept never runs on a descriptor number that has been
  // reused.
  acceptor_.join();
  close(listener_);
  // No thread is added once the acceptor has ended.
  for (auto& thread : threads_) thread.join();
}

std::string RawHttpPeer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void RawHttpPeer::accept_loop() {
  while (true) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Taken only after accept returns, since holding it while blocked would stall every other user
    // of the mutex.
    std::lock_guard lock(mutex_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) close(fd);
      return;
    }
    auto connection = std::make_shared<Connection>(Connection{fd, accepted_++, false});
    open_.push_back(connection);
    threads_.emplace_back([this, connection] { serve(connection); });
  }
}

void RawHttpPeer::serve(std::shared_ptr<Connection> connection) {
  std::string buffer;
  std::size_t served = 0;
  char chunk[4096];
  bool open = true;
  while (open) {
    std::size_t head_end = std::string::npos;
    // Reads until head and body are both complete. With the head ending at 50 and Content-Length
    // 10, 64 bytes are needed. The head keeps its last line break.
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos ||
           buffer.size() < head_end + 4 + content_length(buffer.substr(0, head_end + 2))) {
      const ssize_t got = recv(connection->fd, chunk, sizeof chunk, 0);
      if (got <= 0) {
        open = false;
        break;
      }
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    if (!open) break;
    RawRequest request;
    request.head = buffer.substr(0, head_end + 2);
    const std::size_t length = content_length(request.head);
    request.body = buffer.substr(head_end + 4, length);
    // Removes just this request, so bytes of a following one that came in the same read stay for
    // the next round.
    buffer.erase(0, head_end + 4 + length);
    const auto space = request.head.find(' ');
    request.method = request.head.substr(0, space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives a length of 2 and the path
    // "/a".
    request.path = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
    request.connection = connection->number;
    request.on_connection = served++;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      connection->idle = false;
    }
    // Runs without the mutex, so a script may block or call requests() without a deadlock; its own
    // request is already recorded.
    const RawReply reply = script_(request);
    std::lock_guard lock(mutex_);
    // Marked before the bytes go out, so that a client holding its answer finds it idle.
    connection->idle = !reply.close;
    // Written under the mutex, so write_to_idle cannot mix its bytes into an answer.
    open = write_all(connection->fd, reply.bytes) && !reply.close;
  }
  std::lock_guard lock(mutex_);
  // Closing and unlisting are one step under the mutex, so no other thread finds a closed
  // descriptor in the list.
  close(connection->fd);
  open_.erase(std::find(open_.begin(), open_.end(), connection));
}

void RawHttpPeer::write_to_idle(const std::string& bytes, bool close) {
  std::lock_guard lock(mutex_);
  for (const auto& connection : open_) {
    // A connection that has not answered anything yet is not idle and gets nothing.
    if (!connection->idle) continue;
    write_all(connection->fd, bytes);
    // Its server thread sees the end and lets the connection go.
    if (close) {
      shutdown(connection->fd, SHUT_RDWR);
      connection->idle = false;
    }
  }
}

std::vector<RawRequest> RawHttpPeer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t RawHttpPeer::connections() const {
  std::lock_guard lock(mutex_);
  // Counts closed connections too.
  return accepted_;
}

}  // namespace parlune::test
