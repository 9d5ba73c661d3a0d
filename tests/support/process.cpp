/*
 * Starts programs with posix_spawnp and bounds the waits for their output and their end with poll.
 * A child's end is watched through a process handle, so one poll helper serves both pipes and
 * processes. ChildProcess keeps the wait status once the child is reaped; -1 there means not
 * reaped yet, and the other methods rely on it to avoid waiting for or signalling a process that
 * is gone.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

extern char** environ;

namespace parlune::test {
namespace {

// Standard output goes to `stdout_fd`, standard input comes from `stdin_fd`, when given.
pid_t spawn(const std::vector<std::string>& argv, int stdout_fd = -1, int stdin_fd = -1) {
  // The pointers borrow the strings in argv, which outlive the call. The list must end with a null
  // pointer.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  // The duplicate does not inherit close-on-exec, so the child keeps its standard input although
  // the pipe itself was opened with O_CLOEXEC.
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  pid_t pid = -1;
  // The error number is the return value here; errno is not the place to look.
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed != 0 ? -1 : pid;
}

bool readable_within(int fd, std::chrono::milliseconds limit) {
  pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
  // A negative timeout would make poll wait without limit, so a deadline already past becomes 0, a
  // plain check.
  const int millis = static_cast<int>(std::max<std::int64_t>(limit.count(), 0));
  int ready = 0;
  while ((ready = poll(&watched, 1, millis)) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

}  // namespace

bool readable_before(int fd, std::chrono::steady_clock::time_point deadline) {
  // Rounding up turns 0.4 ms left into a 1 ms wait; rounding down would give up before the
  // deadline.
  return readable_within(fd, std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

std::optional<int> reap_within(pid_t pid, std::chrono::milliseconds limit) {
  int status = 0;
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // The handle becomes readable when the child ends; without one the wait is plain.
  const bool ended = handle < 0 || readable_within(handle, limit);
  if (handle >= 0) close(handle);
  // The kill comes before waitpid, which would otherwise block on a child that is still running.
  if (!ended) kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return ended ? std::optional(status) : std::nullopt;
}

bool run_program(const std::vector<std::string>& argv) {
  ChildProcess child(argv);
  return child.wait();
}

std::optional<std::string> program_output(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = spawn(argv, fds[1]);
  // The parent's write end must go, or read would never report the end of the output.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  // One deadline covers both reading and reaping: if the output takes 290 of the 300 seconds, the
  // exit gets the last 10.
  const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
  while (pid > 0 && readable_before(fds[0], deadline)) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (pid <= 0) return std::nullopt;
  const auto status =
      reap_within(pid, std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
  return out;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool capture_output,
                           const std::optional<std::string>& input) {
  int fds[2] = {-1, -1};
  int in[2] = {-1, -1};
  if (capture_output && pipe(fds) != 0) return;
  if (input && pipe2(in, O_CLOEXEC) != 0) return;
  // Descriptors left at -1 tell spawn to leave that stream as the test's own.
  pid_ = spawn(argv, fds[1], in[0]);
  if (capture_output) {
    close(fds[1]);
    output_fd_ = fds[0];
  }
  if (input) {
    close(in[0]);
    for (std::size_t at = 0; at < input->size();) {
      const ssize_t n = write(in[1], input->data() + at, input->size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    // Closing the write end is what tells the child that its input is over.
    close(in[1]);
  }
}

ChildProcess::~ChildProcess() {
  // Only a started child that is not yet reaped is signalled; after reaping, its pid may belong to
  // another process.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGTERM);
    wait();
  }
  if (output_fd_ >= 0) close(output_fd_);
}

int ChildProcess::exit_code() {
  // wait() is also false for a normal non-zero exit, so the status is looked at again: exit 3
  // gives 3, while a signal or a failed start gives -1.
  if (!wait() && (status_ == -1 || !WIFEXITED(status_))) return -1;
  return WEXITSTATUS(status_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::steady_clock::time_point deadline) {
  char buffer[512];
  for (;;) {
    // One read may bring several lines. From "ab\ncd" this returns "ab" and keeps "cd" for the
    // next call.
    if (auto newline = pending_.find('\n'); newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    // Caps the default deadline, which is the largest time point there is.
    const auto bound = std::min(deadline, std::chrono::steady_clock::now() + kProgramLimit);
    const bool ready = output_fd_ >= 0 && readable_before(output_fd_, bound);
    const ssize_t n = ready ? read(output_fd_, buffer, sizeof buffer) : 0;
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::finished() {
  if (pid_ <= 0 || status_ != -1) return true;
  int status = 0;
  // WNOHANG gives 0 while the child runs. Once it has ended this call reaps it, so the status must
  // be stored for wait().
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return status_ != -1;
}

bool ChildProcess::wait() {
  if (pid_ <= 0) return false;
  if (status_ == -1) {
    // The bare number SIGKILL, read as a wait status, means death by that signal, so WIFEXITED is
    // false.
    const auto status = reap_within(pid_, kProgramLimit);
    // A killed program counts as ended abnormally.
    status_ = status.value_or(SIGKILL);
  }
  return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

}  // namespace parlune::test
