#include "support/process.h"

#include <poll.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace parlune::test {
namespace {

// Standard output goes to `stdout_fd`, standard input comes from `stdin_fd`, when given.
pid_t spawn(const std::vector<std::string>& argv, int stdout_fd = -1, int stdin_fd = -1) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed != 0 ? -1 : pid;
}

}  // namespace

bool run_program(const std::vector<std::string>& argv) {
  ChildProcess child(argv);
  return child.wait();
}

std::optional<std::string> program_output(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = spawn(argv, fds[1]);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return out;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool capture_output,
                           const std::optional<std::string>& input) {
  int fds[2] = {-1, -1};
  int in[2] = {-1, -1};
  if (capture_output && pipe(fds) != 0) return;
  if (input && pipe2(in, O_CLOEXEC) != 0) return;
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
    close(in[1]);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGTERM);
    wait();
  }
  if (output_fd_ >= 0) close(output_fd_);
}

int ChildProcess::exit_code() {
  if (!wait() && (status_ == -1 || !WIFEXITED(status_))) return -1;
  return WEXITSTATUS(status_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::steady_clock::time_point deadline) {
  char buffer[512];
  for (;;) {
    if (auto newline = pending_.find('\n'); newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    if (output_fd_ >= 0 && deadline != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    }
    const ssize_t n = output_fd_ < 0 ? 0 : read(output_fd_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::finished() {
  if (pid_ <= 0 || status_ != -1) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return status_ != -1;
}

bool ChildProcess::wait() {
  if (pid_ <= 0) return false;
  if (status_ == -1) {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return false;
    status_ = status;
  }
  return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

}  // namespace parlune::test
