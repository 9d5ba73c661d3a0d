// Running another program as a bounded child: its input written to its standard
// input, its standard output collected, and the child killed when it outlives
// its wall-clock or CPU limit, grows past its address-space limit, is stopped or
// outlives this process. Its processes are the system's: the POSIX
// implementation is platform/posix/child_process.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace parlune::platform {

// False under the sanitizers, which reserve terabytes of address space: the
// address-space limit is not applied there.
extern const bool kChildAddressSpaceLimited;

// A program file held open: a child started from it runs that very file, even
// once an update has removed or replaced its path. Copies share the one
// descriptor; a default one names no program and starts nothing.
class ProgramFile {
 public:
  ProgramFile() = default;
  static Result<ProgramFile, std::string> open(const std::filesystem::path& path);
  // The file of the running program, to start it again as a child.
  static Result<ProgramFile, std::string> running();

  // The path it was opened at, the child's argv[0].
  const std::filesystem::path& path() const { return path_; }
  int descriptor() const { return descriptor_ ? *descriptor_ : -1; }

 private:
  ProgramFile(std::filesystem::path path, int descriptor);
  std::filesystem::path path_;
  std::shared_ptr<const int> descriptor_;
};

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

// Starts program with arguments (argv[0] first), its standard error discarded,
// no other descriptor of this process, every signal back at its default, and a
// CPU-time limit of its own just above the wall-clock one, so that it ends by
// itself when nobody watches it. It is killed when the thread that started it
// ends (this call waits for it: when this process ends, however it ends), and
// stopping the token kills it at once. The error is the system's text when the
// child cannot start.
Result<ChildRun, std::string> run_child(const ProgramFile& program, const std::vector<std::string>& arguments,
                                        std::string_view input, const ChildLimits& limits, std::stop_token stop);

}  // namespace parlune::platform
