// The sockets of one pool slot's connections, followed as libcurl opens and
// closes them: whether input waits on a kept one, and whether any byte came in
// since a request went out. Internal to the HTTP client.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <vector>

namespace parlune::net {

// Used by one thread at a time: the one driving the slot's transfer, or the
// pool while the slot is idle.
class KeptSockets {
 public:
  // Follows the handle's new sockets; this object must outlive the
  // connections they make (the slot's multi handle).
  void follow(CURL* easy);

  // Input waits on a kept connection: an answer nobody asked for, stray
  // bytes, or its end. Such a connection must not carry a request.
  bool any_input() const;

  // A transfer starts: from here on, a new socket means a new connection.
  void transfer_started() { opened_ = false; }
  bool opened_connection() const { return opened_; }

  // A request goes out: any byte received after this belongs to its answer.
  void request_sent();
  // A byte came in since request_sent, on a socket still open or closed since.
  bool received_since_sent() const;

 private:
  struct Socket {
    curl_socket_t fd;
    std::uint64_t received_at_send;
  };

  static int on_open(void* sockets, curl_socket_t fd, curlsocktype purpose);
  static int on_close(void* sockets, curl_socket_t fd);
  bool received(const Socket& socket) const;

  std::vector<Socket> sockets_;
  bool opened_ = false;
  bool received_ = false;  // by a socket closed since the request went out
};

}  // namespace parlune::net
