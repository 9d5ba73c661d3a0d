#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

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

// Everything the child needs, made before the fork: between the fork and the
// exec it may only make system calls.
struct ChildStart {
  int program;
  char* const* argv;
  int standard[3];  // what becomes its input, output and error
  int report;       // the exec's errno goes here when it fails
  pid_t parent;
  rlimit cpu;
  std::optional<rlimit> address_space;
  int descriptor_end;  // for a kernel without close_range
};

[[noreturn]] void fail_in_child(int report) {
  const int error_number = errno;
  (void)!::write(report, &error_number, sizeof error_number);
  ::_exit(127);
}

[[noreturn]] void become_child(const ChildStart& start) {
  // Above 2 every descriptor may be one the child needs, so each moves up first.
  const int report = ::fcntl(start.report, F_DUPFD_CLOEXEC, 3);
  if (report < 0) ::_exit(127);
  // Killed when the starting thread ends; a parent gone before the signal was
  // asked for has left the child to another parent, and it ends here.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_in_child(report);
  if (::getppid() != start.parent) ::_exit(127);
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    moved[i] = ::fcntl(start.standard[i], F_DUPFD_CLOEXEC, 3);
    if (moved[i] < 0) fail_in_child(report);
  }
  const int program = ::fcntl(start.program, F_DUPFD_CLOEXEC, 3);
  if (program < 0) fail_in_child(report);
  for (int i = 0; i < 3; ++i) {
    if (::dup2(moved[i], i) < 0) fail_in_child(report);
  }
  // Nothing else of this process (its sockets above all) reaches the program.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < start.descriptor_end; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  if (::setrlimit(RLIMIT_CPU, &start.cpu) != 0) fail_in_child(report);
  if (start.address_space && ::setrlimit(RLIMIT_AS, &*start.address_space) != 0) fail_in_child(report);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    ::sigaction(signal_number, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execveat(program, "", start.argv, environ, AT_EMPTY_PATH);
  fail_in_child(report);
}

// Whole seconds, at least one more than the wall-clock limit: a child nobody
// waits for any longer spends no more of a core than a watched one may.
rlimit cpu_limit(std::chrono::milliseconds wall_clock) {
  const auto seconds = static_cast<rlim_t>((wall_clock.count() + 999) / 1000 + 1);
  // Equal limits end it with SIGKILL rather than a SIGXCPU that dumps core.
  return rlimit{seconds, seconds};
}

Result<pid_t, std::string> spawn(const ProgramFile& program, const std::vector<std::string>& arguments, int input,
                                 int output, const ChildLimits& limits) {
  if (program.descriptor() < 0) return unexpected(std::string("no program file"));
  Fd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  Fd report_read, report_write;
  if (null.get() < 0 || !make_pipe(report_read, report_write)) return unexpected(std::string(std::strerror(errno)));
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ChildStart start{program.descriptor(),
                   argv.data(),
                   {input, output, null.get()},
                   report_write.get(),
                   ::getpid(),
                   cpu_limit(limits.wall_clock),
                   std::nullopt,
                   static_cast<int>(::sysconf(_SC_OPEN_MAX))};
  if (!kSanitized) start.address_space = rlimit{limits.address_space_bytes, limits.address_space_bytes};
  // No handler of this process may run in the child before its exec.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) become_child(start);
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return unexpected(std::string(std::strerror(fork_error)));
  report_write.reset();
  // The report's end closes at the exec; an errno before it is the start's failure.
  int error_number = 0;
  ssize_t got;
  while ((got = ::read(report_read.get(), &error_number, sizeof error_number)) < 0 && errno == EINTR) {
  }
  if (got == 0) return pid;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return unexpected(std::string(got == sizeof error_number ? std::strerror(error_number) : "the child did not start"));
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

Result<ChildRun, std::string> run_child(const ProgramFile& program, const std::vector<std::string>& arguments,
                                        std::string_view input, const ChildLimits& limits, std::stop_token stop) {
  Fd child_in, to_child, from_child, child_out, wake_read, wake_write;
  if (!make_pipe(child_in, to_child) || !make_pipe(from_child, child_out) || !make_pipe(wake_read, wake_write)) {
    return unexpected(std::string(std::strerror(errno)));
  }
  auto pid = spawn(program, arguments, child_in.get(), child_out.get(), limits);
  if (!pid) return unexpected(pid.error());
  child_in.reset();
  child_out.reset();
  const HeldBrokenPipe held_broken_pipe;
  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + limits.wall_clock;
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

ProgramFile::ProgramFile(std::filesystem::path path, int descriptor)
    : path_(std::move(path)), descriptor_(new int(descriptor), [](const int* fd) {
        ::close(*fd);
        delete fd;
      }) {}

Result<ProgramFile, std::string> ProgramFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return unexpected(path.string() + ": " + std::strerror(errno));
  return ProgramFile(path, fd);
}

Result<ProgramFile, std::string> ProgramFile::running() {
  // The link opens the running file itself, whatever has since become of its name.
  auto file = open("/proc/self/exe");
  if (!file) return file;
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) file->path_ = std::move(path);
  return file;
}

}  // namespace parlune::platform
