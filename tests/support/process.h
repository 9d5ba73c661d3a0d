// Running outside programs from tests, directly (no shell).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace parlune::test {

// Runs a program to its end; true when it exits with status 0.
bool run_program(const std::vector<std::string>& argv);

// Runs a program to its end and returns what it wrote to its standard output;
// none when it did not exit with status 0.
std::optional<std::string> program_output(const std::vector<std::string>& argv);

// A program running beside the test; stopped and reaped when destroyed.
class ChildProcess {
 public:
  // With capture_output, its standard output is read through read_line; with
  // input, that text is its standard input.
  explicit ChildProcess(const std::vector<std::string>& argv, bool capture_output = false,
                        const std::optional<std::string>& input = std::nullopt);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // True once the program has ended (without waiting for it).
  bool finished();
  // Waits for the end; true when it exited with status 0.
  bool wait();
  // The exit status once ended, or -1 when it did not exit normally.
  int exit_code();
  // The next line of captured output without its newline; none at its end,
  // or when no whole line came before the deadline.
  std::optional<std::string> read_line(
      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

 private:
  int output_fd_ = -1;
  std::string pending_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace parlune::test
