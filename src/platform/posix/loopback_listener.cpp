#include "platform/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace parlune::platform {
namespace {

constexpr std::size_t kReadPiece = 1024;
constexpr std::size_t kMaxRequestBytes = 8192;

int remaining_ms(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool is_loopback(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
  }
  return false;
}

// Waits for the descriptor to be ready, the wake descriptor to fire or the time to pass.
enum class Ready { Yes, Woken, Late, Error };
Ready wait_for(int fd, short events, int wake, std::chrono::steady_clock::time_point until) {
  for (;;) {
    std::array<pollfd, 2> fds{pollfd{fd, events, 0}, pollfd{wake, POLLIN, 0}};
    const int count = ::poll(fds.data(), fds.size(), remaining_ms(until));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Ready::Error;
    if (fds[1].revents != 0) return Ready::Woken;
    if (count == 0) return Ready::Late;
    return Ready::Yes;
  }
}

}  // namespace

Result<LoopbackListener, std::string> LoopbackListener::bind() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return unexpected(std::string("cannot open a socket"));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return unexpected(std::string("cannot listen on 127.0.0.1"));
  }
  return LoopbackListener(fd, ntohs(address.sin_port));
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept : socket_(other.socket_), port_(other.port_) {
  other.socket_ = -1;
}

LoopbackListener::~LoopbackListener() {
  if (socket_ >= 0) ::close(socket_);
}

LoopbackListener::End LoopbackListener::serve(const Handler& handler, std::string_view reply,
                                              const rt::CancellationToken& token,
                                              std::chrono::steady_clock::time_point deadline, ListenerLimits limits) {
  Descriptor wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  if (wake.fd < 0) return End::Failed;
  auto woken = token.on_cancel([fd = wake.fd] {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof(one));
  });
  for (;;) {
    switch (wait_for(socket_, POLLIN, wake.fd, deadline)) {
      case Ready::Woken: return End::Cancelled;
      case Ready::Late: return End::TimedOut;
      case Ready::Error: return End::Failed;
      case Ready::Yes: break;
    }
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof(peer);
    Descriptor connection{::accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &peer_length, SOCK_CLOEXEC | SOCK_NONBLOCK)};
    if (connection.fd < 0) {
      if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
      return End::Failed;
    }
    if (!is_loopback(peer)) continue;

    std::string request;
    bool silent = false;
    const auto read_until = std::min(deadline, std::chrono::steady_clock::now() + limits.read);
    while (request.size() < kMaxRequestBytes && request.find("\r\n\r\n") == std::string::npos) {
      const auto ready = wait_for(connection.fd, POLLIN, wake.fd, read_until);
      if (ready == Ready::Woken) return End::Cancelled;
      if (ready == Ready::Error) return End::Failed;
      if (ready == Ready::Late) {
        silent = true;
        break;
      }
      std::array<char, kReadPiece> piece{};
      const auto got = ::recv(connection.fd, piece.data(), piece.size(), 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got < 0) return End::Failed;
      if (got == 0) break;
      request.append(piece.data(), static_cast<std::size_t>(got));
    }
    const bool taken = handler(silent ? std::nullopt : std::optional<std::string_view>(request));

    const auto write_until = std::chrono::steady_clock::now() + limits.write;
    std::size_t sent = 0;
    while (sent < reply.size() && wait_for(connection.fd, POLLOUT, wake.fd, write_until) == Ready::Yes) {
      const auto wrote = ::send(connection.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (wrote < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    if (taken) return End::Taken;
  }
}

}  // namespace parlune::platform
