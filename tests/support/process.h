// Running outside programs from tests, directly (no shell).
#pragma once

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace parlune::test {

// The bound on every wait for an outside program: far above what any of them
// takes on a loaded machine, and short of ctest's own timeout, so that a hung
// program fails its test with a message.
inline constexpr std::chrono::seconds kProgramLimit{300};

// Waits at most `limit` for the child `pid` to end and gives its wait status;
// one that has not ended by then is killed, reaped, and none is given.
std::optional<int> reap_within(pid_t pid, std::chrono::milliseconds limit);

// True once `fd` is readable (data or its end) before `deadline`.
bool readable_before(int fd, std::chrono::steady_clock::time_point deadline);

// Runs a program to its end (at most kProgramLimit); true when it exits with status 0.
bool run_program(const std::vector<std::string>& argv);

// Runs a program to its end (at most kProgramLimit) and returns what it wrote
// to its standard output; none when it did not exit with status 0.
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
  // Waits for the end (at most kProgramLimit, then it is killed); true when it
  // exited with status 0.
  bool wait();
  // The exit status once ended, or -1 when it did not exit normally.
  int exit_code();
  // The next line of captured output without its newline; none at its end,
  // or when no whole line came before the deadline (at most kProgramLimit away).
  std::optional<std::string> read_line(
      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

 private:
  int output_fd_ = -1;
  std::string pending_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace parlune::test
