/*
 * Starts xdg-open as a child process and waits a limited time for its end. A detached thread
 * collects the child and stores the outcome in a block that it shares with the calling thread. If
 * the limit passes first, the call returns success while the thread goes on waiting for the child.
 */
#include "platform/linux/xdg_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace parlune::platform {
namespace {

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// What the waiter thread learns of the child; shared, as the thread may outlive the call.
struct ChildEnd {
  std::mutex mutex;
  std::condition_variable ended;
  // Empty until the child has ended; guarded by the mutex and tested by the timed wait.
  std::optional<Result<void, std::string>> outcome;
};

Result<void, std::string> outcome_of(pid_t child, const std::string& what) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal can interrupt waitpid without the child having ended, so only other errors give up.
    if (errno != EINTR) return unexpected("xdg-open could not be waited for: " + std::string(std::strerror(errno)));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) {
    return unexpected("xdg-open could not open " + what + " (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
  }
  // Reached when the child did not exit by itself, such as when a signal killed it.
  return unexpected(std::string("xdg-open ended abnormally"));
}

}  // namespace

Result<void, std::string> run_xdg_open(std::string argument, std::string_view what,
                                       std::chrono::milliseconds hand_off) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), argument.data(), nullptr};

  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The opened program may outlive us; it must not hold our sockets (the kept
  // AI connection, the instance socket) or files.
  posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program.c_str(), actions.get(), nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (spawned != 0) return unexpected("xdg-open could not be started: " + std::string(std::strerror(spawned)));

  auto end = std::make_shared<ChildEnd>();
  // Copies the text behind the view, which the caller may free once the limit has passed.
  std::thread([child, end, what = std::string(what)] {
    auto outcome = outcome_of(child, what);
    std::lock_guard lock(end->mutex);
    end->outcome = std::move(outcome);
    end->ended.notify_all();
  }).detach();
  std::unique_lock lock(end->mutex);
  if (!end->ended.wait_for(lock, hand_off, [&] { return end->outcome.has_value(); })) return {};
  return std::move(*end->outcome);
}

}  // namespace parlune::platform
