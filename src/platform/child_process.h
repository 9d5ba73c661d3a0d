// Running another program as a bounded child: its input written to its standard
// input, its standard output collected, and the child killed when it outlives
// its wall-clock limit, grows past its address-space limit or is stopped. Its
// processes are the system's: the POSIX implementation is
// platform/posix/child_process.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace parlune::platform {

// False under the sanitizers, which reserve terabytes of address space: the
// address-space limit is not applied there.
extern const bool kChildAddressSpaceLimited;

struct ChildLimits {
  std::chrono::milliseconds wall_clock{10000};
  std::uint64_t address_space_bytes = 1ULL << 30;
  std::size_t output_bytes = 1 << 20;
};

struct ChildRun {
  enum class Ending { Exited, Crashed, TimedOut, Stopped, OutputTooLarge };
  Ending ending = Ending::Exited;
  int code = 0;  // the exit code, or the signal that ended a crashed child
  std::string output;
};

// Starts program with arguments (argv[0] is the program), its standard error
// discarded and every signal back at its default. Stopping the token kills the
// child at once. The error is the system's text when the child cannot start.
Result<ChildRun, std::string> run_child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                        std::string_view input, const ChildLimits& limits, std::stop_token stop);

// The file of the running program, to start it again as a child.
std::filesystem::path running_program();

}  // namespace parlune::platform
