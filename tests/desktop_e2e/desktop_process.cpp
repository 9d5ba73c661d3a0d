/*
 * Starts the desktop program as a child process, collects its exit code and offers small helpers
 * for polling and for driving the desktop. The constructor spawns the child and hands it to a
 * reaper thread, which is the one place that waits for the process. That thread stores the exit
 * code under the mutex and wakes whoever is in wait_for_exit. The destructor kills a child that is
 * still running, joins the thread and only then removes the output file.
 */
#include "desktop_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <utility>

#include "support/process.h"
#include "support/tray_menu.h"

extern char** environ;

namespace parlune::e2e {

DesktopProcess::DesktopProcess(std::vector<std::string> environment) : DesktopProcess(std::move(environment), {}) {}

DesktopProcess::DesktopProcess(std::vector<std::string> environment, std::vector<std::string> launcher) {
  // The process id and the object's address keep the files of two instances alive at the same time
  // apart.
  error_file_ = std::filesystem::temp_directory_path() / ("mirtoai-stderr-" + std::to_string(getpid()) + "-" +
                                                          std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  // A given entry replaces the inherited one of its name: the program reads the first.
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const auto replaced =
        std::ranges::any_of(environment, [&](const std::string& given) { return name_of(given) == name_of(*entry); });
    if (!replaced) env.emplace_back(*entry);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  // These pointers lead into the strings of env, which must stay unchanged until the spawn.
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Standard output is duplicated from this descriptor and shares its file offset, so the two
  // streams append to one another instead of overwriting.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);  // the log lines too
  // The program is the last word: with an empty launcher it is argv[0] itself, otherwise the
  // launcher's final argument.
  launcher.emplace_back(PARLUNE_DESKTOP_BINARY);
  std::vector<char*> argv;
  for (auto& word : launcher) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn records -1 as the exit code, so wait_for_exit returns at once, and no reaper is
  // started.
  if (pid_ <= 0) {
    exit_code_ = -1;
    return;
  }
  reaper_ = std::thread([this] {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    // A child ended by a signal has no exit status and is reported as -1.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended_.notify_all();
  });
}

DesktopProcess::~DesktopProcess() {
  if (pid_ > 0 && !wait_for_exit(std::chrono::seconds(0))) {
    kill(pid_, SIGKILL);
  }
  if (reaper_.joinable()) reaper_.join();
  std::filesystem::remove(error_file_);
}

void DesktopProcess::send_signal(int signal_number) {
  if (pid_ > 0) ::kill(pid_, signal_number);
}

std::optional<int> DesktopProcess::wait_for_exit(std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate also covers a child that ended before this call; on a timeout the result is
  // still empty.
  ended_.wait_for(lock, timeout, [&] { return exit_code_.has_value(); });
  return exit_code_;
}

std::string DesktopProcess::error_output() const {
  std::ifstream in(error_file_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout. A
// slow condition can overrun the limit, as it is not interrupted.
bool wait_until(const std::function<bool()>& condition, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool run(const std::vector<std::string>& argv) { return test::run_program(argv); }

std::optional<std::string> output_of(const std::vector<std::string>& argv) { return test::program_output(argv); }

// The trailing newline is stripped so that the id can be compared with other window ids.
std::optional<std::string> active_window() {
  auto id = output_of({"xdotool", "getactivewindow"});
  if (!id) return std::nullopt;
  while (!id->empty() && id->back() == '\n') id->pop_back();
  return id;
}

bool choose_tray_item(const std::string& text) { return test::click_tray_item(text); }

}  // namespace parlune::e2e
