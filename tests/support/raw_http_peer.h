// A loopback HTTP/1.1 peer on plain sockets, for what a library server will not
// do: answers written on idle kept connections, stray bytes, status lines cut
// short, a 408 on a kept connection. Each request is read whole (its head and
// a Content-Length body; no chunked bodies) and the test's script says what
// goes back, byte for byte. Every request and connection is counted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace parlune::test {

struct RawRequest {
  std::string method;
  std::string path;
  std::string head;  // the request line and header fields as sent
  std::string body;
  std::size_t connection = 0;     // the connection it came on, counted from 0 in accept order
  std::size_t on_connection = 0;  // how many requests that connection carried before it
};

struct RawReply {
  std::string bytes;   // written as they stand
  bool close = false;  // the peer closes the connection once they are out
};

// A whole answer: status line, Content-Length, the extra header lines, body.
std::string http_answer(int status, std::string_view body, std::string_view content_type = "application/json",
                        std::string_view extra_headers = {});

class RawHttpPeer {
 public:
  using Script = std::function<RawReply(const RawRequest&)>;

  explicit RawHttpPeer(Script script);
  ~RawHttpPeer();
  RawHttpPeer(const RawHttpPeer&) = delete;
  RawHttpPeer& operator=(const RawHttpPeer&) = delete;

  // "http://127.0.0.1:PORT" + path.
  std::string url(std::string_view path) const;

  // Writes the bytes on every connection that waits for its next request, then
  // closes those connections when `close`.
  void write_to_idle(const std::string& bytes, bool close);

  std::vector<RawRequest> requests() const;
  std::size_t connections() const;

 private:
  struct Connection;
  void accept_loop();
  void serve(std::shared_ptr<Connection> connection);

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::shared_ptr<Connection>> open_;
  std::vector<RawRequest> requests_;
  std::size_t accepted_ = 0;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace parlune::test
