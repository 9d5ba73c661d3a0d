/*
 * Decides through a file lock which process of a user is the first instance, and lets later ones
 * report their launch to it over a Unix socket. take() settles the role: the lock holder binds the
 * socket, any other process sends its message and waits briefly for an answer. claim() then
 * attaches the listening socket to the GLib main loop. From there on_connection() accepts peers,
 * on_peer_readable() collects each message up to its end, and drop_peer() is the one place that
 * frees a peer.
 */
#include "platform/linux/unix_single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/linux/instance_message.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr std::size_t kMaxMessage = 64 * 1024;

// Reads errno, so it must be called directly after the failing call, before anything else can
// change it.
std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The folder must be ours alone: a real folder, owned by us, mode 0700.
Result<std::filesystem::path, std::string> private_folder(const std::string& name) {
  std::filesystem::path base;
  // A relative value is ignored, as it would make the folder depend on the working directory and
  // two instances could miss each other.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    base = runtime;
  } else {
    base = std::filesystem::temp_directory_path();
  }
  // /tmp is shared by all users, so the user id keeps their folders apart: name "app" and uid 1000
  // give /tmp/app-1000, but /run/user/1000/app under the runtime folder.
  const std::filesystem::path folder =
      base / (base.string().starts_with("/tmp") ? name + "-" + std::to_string(getuid()) : name);
  // An existing folder is normal after an earlier start; the checks below decide whether it may be
  // used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return unexpected(system_error("cannot create instance folder"));
  struct stat info {};
  // lstat() does not follow a symbolic link, so a link in place of the folder fails the directory
  // test even if it points to a directory.
  if (lstat(folder.c_str(), &info) != 0) return unexpected(system_error("cannot inspect instance folder"));
  // 077 selects the group and other bits: mode 0755 leaves 055 and is refused, 0700 leaves 0.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return unexpected("the instance folder " + folder.string() + " is not private to this user");
  }
  return folder;
}

// A write may take only part of the text, so the loop goes on from `sent` until all of it is out.
bool write_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  while (text.size() < kMaxMessage) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Ends at the peer's close, at an error and also when a receive timeout set on the socket
    // expires, which read() reports as EAGAIN.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and the last byte is never written, so the path stays
  // NUL-terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// Tells the running instance; it may still be starting, so the socket is
// tried for a short while. The arguments are not sent: the first instance
// does not act on them.
Result<void, std::string> signal_first(const std::filesystem::path& socket_path) {
  std::error_code error;
  // With the error_code overload a deleted working directory gives an empty path instead of an
  // exception.
  const std::string message = second_launch_message(std::filesystem::current_path(error));
  const auto address = address_of(socket_path);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (true) {
    // Each attempt gets a new socket, since the state of one after a failed connect() is
    // unspecified.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return unexpected(system_error("cannot create socket"));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      timeval timeout{2, 0};  // the answer is only an acknowledgement
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      const bool sent = write_all(fd, message);
      ::shutdown(fd, SHUT_WR);
      // The half-close above marks the end of the message, which the first instance waits for
      // before it answers. The answer's content is ignored, and its absence is no failure.
      read_all(fd);
      ::close(fd);
      if (!sent) return unexpected(std::string("the running instance did not take the message"));
      return {};
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() > deadline)
      return unexpected(system_error("cannot reach the running instance"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

UnixSingleInstance::UnixSingleInstance(std::string folder_name) : folder_name_(std::move(folder_name)) {}

// Sources go before the descriptors they watch. The lock is released last: until then no new
// instance can bind, so the unlink cannot hit a successor's socket.
UnixSingleInstance::~UnixSingleInstance() {
  while (!peers_.empty()) drop_peer(peers_.back());
  if (watch_ != 0) g_source_remove(watch_);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

Result<InstanceRole, std::string> UnixSingleInstance::take() {
  // The role is settled once; a failed attempt leaves it unset, so a later call tries again.
  if (role_) return *role_;
  auto folder = private_folder(folder_name_);
  if (!folder) return unexpected(folder.error());
  socket_path_ = *folder / "instance.sock";
  const auto lock_path = *folder / "instance.lock";
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return unexpected(system_error("cannot open the instance lock"));
  // The kernel drops the lock when its holder dies, so a crash leaves no stale lock even though
  // the file remains. O_CLOEXEC keeps started programs from inheriting it.
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return unexpected(system_error("cannot take the instance lock"));
    if (auto signalled = signal_first(socket_path_); !signalled) return unexpected(signalled.error());
    return *(role_ = InstanceRole::Second);
  }

  ::unlink(socket_path_.c_str());
  // The old socket file had to go first, since bind() fails on an existing path. Holding the lock
  // shows that no running instance serves it. The socket is non-blocking because on_connection()
  // accepts until nothing is left.
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return unexpected(system_error("cannot create the instance socket"));
  const auto address = address_of(socket_path_);
  if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 8) != 0) {
    return unexpected(system_error("cannot listen on the instance socket"));
  }
  return *(role_ = InstanceRole::First);
}

Result<InstanceRole, std::string> UnixSingleInstance::claim(std::function<void(SecondLaunch)> on_second_launch) {
  auto role = take();
  if (!role || *role == InstanceRole::Second) return role;
  on_second_launch_ = std::move(on_second_launch);
  // The source keeps a bare pointer to this object; the destructor removes it.
  watch_ = g_unix_fd_add(
      listen_fd_, G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        static_cast<UnixSingleInstance*>(self)->on_connection();
        return G_SOURCE_CONTINUE;
      },
      this);
  return InstanceRole::First;
}

// Each peer is read by its own GLib source, so a silent or slow peer never
// holds the UI thread; one that has not finished within kPeerTime is dropped.
struct UnixSingleInstance::Peer {
  UnixSingleInstance* owner;
  int fd;
  std::string text;
  // Ids of the two GLib sources; 0 means there is none for drop_peer() to remove.
  unsigned read_watch = 0;
  unsigned deadline = 0;
};

void UnixSingleInstance::on_connection() {
  while (true) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED is filled in by the kernel, not by the peer, so the user id cannot be made up in
    // the message.
    if (peers_.size() >= kMaxPeers || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != getuid()) {
      ::close(fd);
      continue;
    }
    auto* reading = new Peer{this, fd, {}};
    peers_.push_back(reading);
    reading->read_watch = g_unix_fd_add(
        fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer data) -> gboolean {
          auto* p = static_cast<Peer*>(data);
          return p->owner->on_peer_readable(p) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        reading);
    reading->deadline = g_timeout_add(
        kPeerTime.count(),
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Peer*>(data);
          // This source ends by its return value, so the id is cleared to stop drop_peer() from
          // removing it too. The peer is gone after that call.
          p->deadline = 0;
          p->owner->drop_peer(p);
          return G_SOURCE_REMOVE;
        },
        reading);
  }
}

// Returns true to wait for more data. False means the peer has been deleted and its source must
// end.
bool UnixSingleInstance::on_peer_readable(Peer* peer) {
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(peer->fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // With 65000 bytes held, another 4096 would make 69096, above the limit of 65536, so that
    // block is not appended and reading stops.
    if (n > 0 && peer->text.size() + static_cast<std::size_t>(n) <= kMaxMessage) {
      peer->text.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    break;  // the end of the message, an error, or more than a message may hold
  }
  // Parsed before drop_peer() deletes the text. MSG_NOSIGNAL keeps a sender that has already left
  // from raising SIGPIPE here.
  auto launch = read_second_launch(peer->text);
  (void)::send(peer->fd, "ok", 2, MSG_NOSIGNAL | MSG_DONTWAIT);
  peer->read_watch = 0;  // removed by returning false
  drop_peer(peer);
  // Runs last, when the peer is already closed and freed, so a slow handler does not keep the
  // sender waiting.
  if (on_second_launch_) on_second_launch_(std::move(launch));
  return false;
}

void UnixSingleInstance::drop_peer(Peer* peer) {
  if (peer->read_watch != 0) g_source_remove(peer->read_watch);
  if (peer->deadline != 0) g_source_remove(peer->deadline);
  ::close(peer->fd);
  std::erase(peers_, peer);
  delete peer;
}

}  // namespace parlune::platform::linux_desktop
