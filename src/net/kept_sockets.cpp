/*
 * Keeps a list of open sockets through libcurl's open and close callbacks, and judges from their
 * byte counters whether an answer has begun. request_sent records each counter as a baseline, and
 * received_since_sent compares against it later. A socket that closes in between leaves its
 * verdict in received_.
 */
#include "net/kept_sockets.h"

#include <algorithm>

#include "base/socket_input.h"

namespace parlune::net {

void KeptSockets::follow(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &KeptSockets::on_open);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &KeptSockets::on_close);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

bool KeptSockets::any_input() const {
  return std::any_of(sockets_.begin(), sockets_.end(),
                     [](const Socket& socket) { return base::socket_has_input(socket.fd); });
}

void KeptSockets::request_sent() {
  received_ = false;
  for (Socket& socket : sockets_) socket.received_at_send = base::tcp_bytes_received(socket.fd).value_or(0);
}

bool KeptSockets::received_since_sent() const {
  return received_ || std::any_of(sockets_.begin(), sockets_.end(), [&](const Socket& s) { return received(s); });
}

bool KeptSockets::received(const Socket& socket) const {
  // A counter that cannot be read counts as 0, which is never above the baseline, so it reports
  // nothing received.
  return base::tcp_bytes_received(socket.fd).value_or(0) > socket.received_at_send;
}

int KeptSockets::on_open(void* data, curl_socket_t fd, curlsocktype) {
  auto& sockets = *static_cast<KeptSockets*>(data);
  // With a baseline of 0, any byte on a socket opened after request_sent counts as received.
  sockets.sockets_.push_back(Socket{fd, 0});
  sockets.opened_ = true;
  return CURL_SOCKOPT_OK;
}

int KeptSockets::on_close(void* data, curl_socket_t fd) {
  auto& sockets = *static_cast<KeptSockets*>(data);
  auto found = std::find_if(sockets.sockets_.begin(), sockets.sockets_.end(),
                            [&](const Socket& socket) { return socket.fd == fd; });
  if (found != sockets.sockets_.end()) {
    // What it received is known only while it is open.
    if (sockets.received(*found)) sockets.received_ = true;
    sockets.sockets_.erase(found);
  }
  // Setting a close callback replaces libcurl's own close, so the descriptor would leak without
  // this call.
  base::close_socket(fd);
  return 0;
}

}  // namespace parlune::net
