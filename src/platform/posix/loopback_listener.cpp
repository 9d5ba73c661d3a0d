/*
 * Listens on a loopback port picked by the kernel and serves incoming connections from one poll
 * loop until the handler takes one, the token is cancelled, the deadline passes or a call fails.
 * Each round rebuilds the poll list, checks cancellation and the deadline, reads the waiting
 * connections and only then accepts new ones. A connection that is complete, closed by its peer or
 * out of time goes to the handler, gets the fixed reply and is closed. Cancellation reaches every
 * wait through one eventfd, which interrupts a slow reply as well as the main poll.
 */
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
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace parlune::platform {
namespace {

constexpr std::size_t kReadPiece = 1024;
constexpr std::size_t kMaxRequestBytes = 8192;
constexpr std::size_t kMaxOpenConnections = 64;

// A time already past gives 0, so poll returns at once instead of blocking forever on a negative
// timeout. Long waits are cut to a minute; the loop in serve then works out the rest afresh.
int remaining_ms(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  // The source keeps -1, so exactly one of the two objects closes the descriptor.
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// One accepted connection while its request is gathered.
struct Connection {
  Descriptor fd;
  std::string request;
  std::chrono::steady_clock::time_point read_until;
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
// The wake descriptor is looked at before the outcome of the wait, so a cancellation wins even
// when fd is ready too. Yes also covers an error or hang-up on fd, which the caller's next send
// then reports.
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
  // Non-blocking, because serve accepts in a loop that ends when accept4 reports EAGAIN; a
  // blocking socket would hang there once the queue is empty.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return unexpected(std::string("cannot open a socket"));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads the choice back into
  // address.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0 ||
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
  // Declared before the cancel registration, so it is destroyed after it: the callback holds the
  // bare descriptor number and must not outlive it.
  Descriptor wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  if (wake.fd < 0) return End::Failed;
  auto woken = token.on_cancel([fd = wake.fd] {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof(one));
  });
  // Connections are read side by side, each within its own read window, so a
  // silent or broken one never holds up the browser's.
  std::list<Connection> open;
  // The handler runs before the reply goes out, and its verdict is returned even if sending fails,
  // times out or is woken. The write window covers the whole reply, not each send. While a reply
  // is being sent, no other connection is read.
  const auto answer = [&](Connection& connection, bool silent) {
    const bool taken = handler(silent ? std::nullopt : std::optional<std::string_view>(connection.request));
    const auto write_until = std::chrono::steady_clock::now() + limits.write;
    std::size_t sent = 0;
    while (sent < reply.size() && wait_for(connection.fd.fd, POLLOUT, wake.fd, write_until) == Ready::Yes) {
      // MSG_NOSIGNAL turns a peer that has gone into an error return; without it SIGPIPE could end
      // the process.
      const auto wrote = ::send(connection.fd.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (wrote < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    return taken;
  };
  for (;;) {
    std::vector<pollfd> fds{pollfd{wake.fd, POLLIN, 0}, pollfd{socket_, POLLIN, 0}};
    // The poll ends at the nearest limit: with the deadline 30 s away and one connection's read
    // window closing in 2 s, it waits 2 s.
    auto wait_until = deadline;
    for (const auto& connection : open) {
      fds.push_back(pollfd{connection.fd.fd, POLLIN, 0});
      wait_until = std::min(wait_until, connection.read_until);
    }
    const int count = ::poll(fds.data(), fds.size(), remaining_ms(wait_until));
    // An interrupted poll carries on with count at -1. The revents are then not consulted, which
    // is why each use below tests count > 0, but expired read windows are still handled.
    if (count < 0 && errno != EINTR) return End::Failed;
    if (count > 0 && fds[0].revents != 0) return End::Cancelled;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return End::TimedOut;

    // Slots 0 and 1 are the wake descriptor and the listening socket, so connection n sits at slot
    // n + 2. The index advances on every pass, erased entries included, and new connections join
    // only after this loop; otherwise slots and connections would no longer match.
    std::size_t index = 2;
    for (auto it = open.begin(); it != open.end(); ++index) {
      bool done = false;
      bool silent = false;
      if (count > 0 && fds[index].revents != 0) {
        std::array<char, kReadPiece> piece{};
        const auto got = ::recv(it->fd.fd, piece.data(), piece.size(), 0);
        if (got > 0) {
          it->request.append(piece.data(), static_cast<std::size_t>(got));
          // The limit is tested after the append, so a request can pass it by almost one piece:
          // 8191 bytes held plus 1024 read makes 9215. A request cut off by the limit still goes
          // to the handler.
          done = it->request.size() >= kMaxRequestBytes || it->request.find("\r\n\r\n") != std::string::npos;
        } else if (got == 0) {
          // The peer has finished sending. Whatever arrived, possibly nothing, is passed on as a
          // request, not as silence.
          done = true;
        } else if (errno != EAGAIN && errno != EINTR) {
          // A reset or broken connection is dropped; the wait goes on.
          it = open.erase(it);
          continue;
        }
      }
      // Bytes received do not extend the window. A connection that sent only part of a request
      // counts as silent too, and the handler gets nullopt instead of the fragment.
      if (!done && now >= it->read_until) done = silent = true;
      if (!done) {
        ++it;
        continue;
      }
      if (answer(*it, silent)) return End::Taken;
      it = open.erase(it);
    }

    if (count > 0 && fds[1].revents != 0) {
      for (;;) {
        sockaddr_storage peer{};
        socklen_t peer_length = sizeof(peer);
        const int accepted =
            ::accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &peer_length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) {
          // Leaving the loop loses nothing: connections still queued make the next poll report the
          // socket again.
          if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) break;
          return End::Failed;
        }
        Descriptor connection{accepted};
        // The local Descriptor closes the refused connection on the way to the next accept.
        if (!is_loopback(peer)) continue;
        // The oldest waiting connection makes room for a new one.
        if (open.size() >= kMaxOpenConnections) open.pop_front();
        // Ownership moves into the list, leaving -1 behind for the local destructor. The read
        // window never reaches past the overall deadline.
        open.push_back(Connection{Descriptor{std::exchange(connection.fd, -1)},
                                  {},
                                  std::min(deadline, std::chrono::steady_clock::now() + limits.read)});
      }
    }
  }
}

}  // namespace parlune::platform
