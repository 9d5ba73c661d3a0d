#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace parlune::platform {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

const bool kChildAddressSpaceLimited = !kSanitized;

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  read_end.reset(ends[0]);
  write_end.reset(ends[1]);
  return true;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

Result<pid_t, std::string> spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return unexpected(std::string(std::strerror(failed)));
  return pid;
}

// Writing to a child that has gone raises SIGPIPE on the writing thread: it is
// held back while the child runs and any one left pending is taken after.
class HeldBrokenPipe {
 public:
  HeldBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
  }
  ~HeldBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec now{0, 0};
    while (::sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldBrokenPipe(const HeldBrokenPipe&) = delete;
  HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;

 private:
  sigset_t previous_;
};

int reap(pid_t pid, ChildRun& run) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (run.ending == ChildRun::Ending::Exited) run.ending = ChildRun::Ending::Crashed;
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

}  // namespace

Result<ChildRun, std::string> run_child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                        std::string_view input, const ChildLimits& limits, std::stop_token stop) {
  Fd child_in, to_child, from_child, child_out, wake_read, wake_write;
  if (!make_pipe(child_in, to_child) || !make_pipe(from_child, child_out) || !make_pipe(wake_read, wake_write)) {
    return unexpected(std::string(std::strerror(errno)));
  }
  // The child waits on its input, so its limit is in place before it reads any.
  auto pid = spawn(program, arguments, child_in.get(), child_out.get());
  if (!pid) return unexpected(pid.error());
  child_in.reset();
  child_out.reset();
  const HeldBrokenPipe held_broken_pipe;
  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + limits.wall_clock;
  if (!kSanitized) {
    const rlimit address_space{limits.address_space_bytes, limits.address_space_bytes};
    ::prlimit(*pid, RLIMIT_AS, &address_space, nullptr);
  }
  // Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage: the call goes direct.
  Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)));
  set_nonblocking(to_child.get());
  set_nonblocking(from_child.get());
  const std::stop_callback wake(stop, [&wake_write] {
    const char byte = 1;
    (void)!::write(wake_write.get(), &byte, 1);
  });

  std::size_t written = 0;
  bool output_open = true;
  if (input.empty()) to_child.reset();
  while (run.ending == ChildRun::Ending::Exited) {
    if (stop.stop_requested()) {
      run.ending = ChildRun::Ending::Stopped;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.ending = ChildRun::Ending::TimedOut;
      break;
    }
    std::array<pollfd, 4> watched{};
    nfds_t count = 0;
    watched[count++] = {wake_read.get(), POLLIN, 0};
    const nfds_t exit_slot = count;
    if (exited.get() >= 0) watched[count++] = {exited.get(), POLLIN, 0};
    const nfds_t output_slot = count;
    if (output_open) watched[count++] = {from_child.get(), POLLIN, 0};
    const nfds_t input_slot = count;
    if (to_child.get() >= 0) watched[count++] = {to_child.get(), POLLOUT, 0};
    const int ready = ::poll(watched.data(), count, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (output_open && watched[output_slot].revents != 0) {
      char buffer[65536];
      const ssize_t got = ::read(from_child.get(), buffer, sizeof buffer);
      if (got > 0) {
        if (run.output.size() + static_cast<std::size_t>(got) > limits.output_bytes) {
          run.ending = ChildRun::Ending::OutputTooLarge;
          break;
        }
        run.output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        output_open = false;
      }
    }
    if (to_child.get() >= 0 && watched[input_slot].revents != 0) {
      const ssize_t sent = ::write(to_child.get(), input.data() + written, input.size() - written);
      if (sent > 0) written += static_cast<std::size_t>(sent);
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) to_child.reset();
    }
    // Output still buffered in the pipe is read before the end is taken.
    const bool gone = exited.get() < 0 || watched[exit_slot].revents != 0;
    if (!output_open && gone) break;
  }
  if (run.ending != ChildRun::Ending::Exited) ::kill(*pid, SIGKILL);
  run.code = reap(*pid, run);
  return run;
}

std::filesystem::path running_program() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace parlune::platform
