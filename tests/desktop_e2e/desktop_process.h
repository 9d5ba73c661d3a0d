// The real mirtoai_desktop started beside a test, with its standard error and
// output kept in a file, and the X11 and D-Bus probes the tests drive it with.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/x_windows.h"

namespace parlune::e2e {

using test::visible_windows;

class DesktopProcess {
 public:
  // Extra environment entries as "NAME=value", each replacing an inherited one.
  explicit DesktopProcess(std::vector<std::string> environment = {});
  // Started through a launcher program (found on PATH) that ends by running
  // its remaining argument, the program.
  DesktopProcess(std::vector<std::string> environment, std::vector<std::string> launcher);
  ~DesktopProcess();
  DesktopProcess(const DesktopProcess&) = delete;
  DesktopProcess& operator=(const DesktopProcess&) = delete;

  // The exit code once it ended within the timeout.
  std::optional<int> wait_for_exit(std::chrono::seconds timeout);
  // Its standard error and standard output (the log), interleaved.
  std::string error_output() const;
  void send_signal(int signal_number);

 private:
  std::filesystem::path error_file_;
  pid_t pid_ = -1;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::optional<int> exit_code_;
  std::thread reaper_;
};

// Polls the condition until it holds or the timeout passes.
bool wait_until(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20));

std::optional<std::string> active_window();
bool run(const std::vector<std::string>& argv);
std::optional<std::string> output_of(const std::vector<std::string>& argv);

// Chooses the tray item with this text through the menu the tray exports on the session bus.
bool choose_tray_item(const std::string& text);

}  // namespace parlune::e2e
