#include "base/socket_input.h"

// The kernel's own header: glibc's tcp_info lacks the byte counts.
#include <linux/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace parlune::base {

namespace {

constexpr int kTcpLevel = 6;  // IPPROTO_TCP

// The states in which the peer's end of the stream has come in (the kernel's
// numbers: close-wait, last-ack, closing).
bool peer_ended(std::uint8_t state) { return state == 8 || state == 9 || state == 11; }

}  // namespace

bool socket_has_input(int socket) {
  char byte = 0;
  ssize_t peeked = 0;
  do {
    peeked = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (peeked < 0 && errno == EINTR);
  // 1: a byte waits; 0: the peer ended the stream; a failure other than "nothing
  // yet" is a broken connection, which counts as input too.
  return peeked >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

std::optional<std::uint64_t> tcp_bytes_received(int socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, kTcpLevel, TCP_INFO, &info, &length) != 0) return std::nullopt;
  if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return std::nullopt;
  // The kernel counts the peer's end of the stream as one byte.
  return info.tcpi_bytes_received - (peer_ended(info.tcpi_state) ? 1 : 0);
}

void close_socket(int socket) { ::close(socket); }

}  // namespace parlune::base
