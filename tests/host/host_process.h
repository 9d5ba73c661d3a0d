// Starts the real parlune_test_host for an end-to-end test, reads its listening
// line, and stops it with SIGTERM.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace parlune::host {

class HostProcess {
 public:
  // Starts the host with a fresh data folder, removed at the end; check
  // started() before use.
  HostProcess();
  // Starts the host on a data folder the caller keeps.
  explicit HostProcess(std::filesystem::path data_folder);
  // Starts the host through a launcher program (found on PATH) that ends by
  // running its remaining arguments: the host, --data and the folder.
  HostProcess(std::filesystem::path data_folder, std::vector<std::string> launcher);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool started() const { return port_ != 0; }
  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const std::filesystem::path& data_folder() const { return data_; }

  // A client that sends the token with every request.
  httplib::Client client() const;

  // SIGTERM, then the exit code (-1 when it did not exit normally).
  int stop();
  // SIGKILL, as a crash would end it; waits until it is gone.
  void kill();
  // Everything the host wrote on its standard output so far.
  std::string output();
  // True once the host has written text, false when it ends or the limit passes first.
  bool wait_for_output(std::string_view text, std::chrono::seconds limit);

 private:
  void start();
  void read_output(int fd);
  void reap(int signal_number);

  std::filesystem::path data_;
  std::vector<std::string> launcher_;
  bool owns_data_ = true;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
  std::mutex output_mutex_;
  std::string output_;
  std::condition_variable output_grew_;
  bool output_ended_ = false;
  std::thread reader_;
  std::optional<int> exit_code_;
};

}  // namespace parlune::host
