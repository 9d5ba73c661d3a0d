/*
 * Runs the test host binary as a child process and collects what it prints on standard output.
 * Construction spawns it and reads the pipe until the line with its port and token arrives. From
 * then on a reader thread owns the pipe and appends to output_, which output_mutex_ guards, while
 * wait_for_output sleeps on output_grew_. stop, kill and the destructor all go through reap, which
 * signals the child once, waits for it and joins the reader.
 */
#include "host_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "support/process.h"

extern char** environ;

namespace parlune::host {
namespace {

// How long the host may take to announce its address, and to exit once
// signalled: far above its time on a loaded machine, short of ctest's timeout.
constexpr std::chrono::seconds kStartLimit{60};
constexpr std::chrono::seconds kExitLimit{60};

// The process id and the counter keep folders apart: the second call in process 4711 gives
// "parlune-host-4711-2". Removing it first clears what an earlier process with the same id may
// have left.
std::filesystem::path fresh_folder() {
  static int counter = 0;
  auto folder = std::filesystem::temp_directory_path() /
                ("parlune-host-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(folder);
  return folder;
}

}  // namespace

HostProcess::HostProcess() : data_(fresh_folder()) { start(); }

HostProcess::HostProcess(std::filesystem::path data_folder) : data_(std::move(data_folder)), owns_data_(false) {
  start();
}

HostProcess::HostProcess(std::filesystem::path data_folder, std::vector<std::string> launcher)
    : data_(std::move(data_folder)), launcher_(std::move(launcher)), owns_data_(false) {
  start();
}

void HostProcess::start() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<std::string> words = launcher_;
  for (std::string word : {std::string(PARLUNE_TEST_HOST_BINARY), std::string("--data"), data_.string()}) {
    words.push_back(std::move(word));
  }
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or reading would never reach end of file after the host
  // exits.
  close(pipe_fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(pipe_fds[0]);
    return;
  }

  // The first line that announces the address; the reader goes on draining the
  // pipe afterwards so the host never blocks on a full pipe.
  std::string line;
  char byte = 0;
  const std::regex listening(R"(listening http://127\.0\.0\.1:(\d+) token ([0-9a-f]{64}))");
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  bool in_time = true;
  // Reading single bytes leaves whatever follows the listening line in the pipe for the reader
  // thread. End of file leaves the loop with in_time still true and port_ at 0.
  while ((in_time = test::readable_before(pipe_fds[0], deadline)) && read(pipe_fds[0], &byte, 1) == 1) {
    if (byte != '\n') {
      line += byte;
      continue;
    }
    std::smatch match;
    if (std::regex_match(line, match, listening)) {
      port_ = std::stoi(match[1]);
      token_ = match[2];
      break;
    }
    output_ += line + '\n';
    line.clear();
  }
  if (!in_time) output_ += line + "\n(no listening line within " + std::to_string(kStartLimit.count()) + " s)\n";
  // Until this thread starts, output_ has one user and needs no lock. It starts even without a
  // listening line, since read_output also closes the descriptor.
  reader_ = std::thread([this, fd = pipe_fds[0]] { read_output(fd); });
}

HostProcess::~HostProcess() {
  stop();
  if (owns_data_) std::filesystem::remove_all(data_);
}

void HostProcess::read_output(int fd) {
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(fd, buffer, sizeof buffer)) > 0) {
    {
      std::lock_guard lock(output_mutex_);
      output_.append(buffer, static_cast<std::size_t>(count));
    }
    output_grew_.notify_all();
  }
  close(fd);
  {
    // Set under the mutex, so a waiter cannot test the flag, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(output_mutex_);
    output_ended_ = true;
  }
  output_grew_.notify_all();
}

bool HostProcess::wait_for_output(std::string_view text, std::chrono::seconds limit) {
  std::unique_lock lock(output_mutex_);
  // The wait also ends when the output does, so the second search tells the two cases apart.
  return output_grew_.wait_for(lock, limit, [&] { return output_.find(text) != std::string::npos || output_ended_; }) &&
         output_.find(text) != std::string::npos;
}

httplib::Client HostProcess::client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_default_headers({{"Authorization", "Bearer " + token_}});
  return client;
}

int HostProcess::stop() {
  reap(SIGTERM);
  return exit_code_.value_or(-1);
}

void HostProcess::kill() { reap(SIGKILL); }

void HostProcess::reap(int signal_number) {
  // A second stop, or the destructor after kill, must not signal an id the system may have given
  // to another process.
  if (exit_code_ || pid_ <= 0) return;
  ::kill(pid_, signal_number);
  const auto status = test::reap_within(pid_, kExitLimit);
  if (reader_.joinable()) reader_.join();
  if (!status) {
    std::lock_guard lock(output_mutex_);
    output_ += "(killed: no exit within " + std::to_string(kExitLimit.count()) + " s of the signal)\n";
  }
  // A host ended by a signal has no exit status and counts as -1.
  exit_code_ = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::string HostProcess::output() {
  std::lock_guard lock(output_mutex_);
  return output_;
}

}  // namespace parlune::host
