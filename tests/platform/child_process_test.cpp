#include "platform/child_process.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <stop_token>
#include <string>

#include "support/temp_dir.h"

namespace parlune::platform {
namespace {

Result<ChildRun, std::string> shell(const std::string& script, std::string_view input, const ChildLimits& limits,
                                    std::stop_token stop = {}) {
  return run_child(ProgramFile::open("/bin/sh").value(), {"sh", "-c", script}, input, limits, std::move(stop));
}

TEST(RunChild, EndsEachWayAChildCanEnd) {
  using std::chrono::milliseconds;
  // More input than a pipe holds, answered as it is written.
  const std::string input(1 << 20, 'a');
  // A child that ends by itself gets time to spare on a loaded machine; one the
  // clock must end gets little.
  const milliseconds spare(60'000);
  const milliseconds short_limit(300);
  struct Case {
    const char* script;
    milliseconds wall_clock;
    ChildRun::Ending ending;
    int code;
  } cases[] = {
      {"wc -c; exit 3", spare, ChildRun::Ending::Exited, 3},
      {"exec sleep 30", short_limit, ChildRun::Ending::TimedOut, SIGKILL},
      {"kill -SEGV $$", spare, ChildRun::Ending::Crashed, SIGSEGV},
      // Output without end, so the child is always running when the limit kills it.
      {"exec cat /dev/zero", spare, ChildRun::Ending::OutputTooLarge, SIGKILL},
      // Its output closed, the child still runs: the limit holds.
      {"exec >&-; exec sleep 30", short_limit, ChildRun::Ending::TimedOut, SIGKILL},
  };
  ChildLimits limits;
  limits.output_bytes = 1 << 16;
  for (const auto& c : cases) {
    limits.wall_clock = c.wall_clock;
    const auto run = shell(c.script, input, limits);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->ending, c.ending) << c.script;
    EXPECT_EQ(run->code, c.code) << c.script;
  }
  limits.wall_clock = spare;
  EXPECT_EQ(shell("wc -c", input, limits)->output, "1048576\n");
}

TEST(RunChild, AStopKillsTheChild) {
  ChildLimits limits;
  limits.wall_clock = std::chrono::minutes(10);
  std::stop_source stop;
  stop.request_stop();
  const auto run = shell("exec sleep 600", "", limits, stop.get_token());
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->ending, ChildRun::Ending::Stopped);
  EXPECT_EQ(run->code, SIGKILL);
}

TEST(RunChild, HoldsTheChildToItsAddressSpace) {
  if (!kChildAddressSpaceLimited) GTEST_SKIP() << "no address-space limit under the sanitizers";
  ChildLimits limits;
  limits.address_space_bytes = 64ULL << 20;
  // A shell cannot take a 256 MiB variable within 64 MiB of address space.
  const auto run = shell("x=$(head -c 268435456 /dev/zero | tr '\\0' a); echo ${#x}", "", limits);
  ASSERT_TRUE(run) << run.error();
  EXPECT_NE(run->output, "268435456\n");
}

TEST(RunChild, StartsWithItsStandardDescriptorsOnlyAndACpuLimitOfItsOwn) {
  // Descriptors this process would hand on to anything it started.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  int pipe_ends[2];
  ASSERT_GE(socket, 0);
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ChildLimits limits;
  limits.wall_clock = std::chrono::milliseconds(4200);
  // ls is a process of its own: the shell's descriptors are listed as they are.
  const auto run = shell("ls /proc/$$/fd; ulimit -t", "", limits);
  ::close(socket);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  ASSERT_TRUE(run) << run.error();
  // The three standard descriptors, and whole seconds just above the wall clock.
  EXPECT_EQ(run->output, "0\n1\n2\n6\n");
}

TEST(RunChild, RunsTheFileItOpenedAfterItsPathIsGone) {
  test::TempDir folder;
  const auto copy = folder.path() / "sh";
  std::filesystem::copy_file("/bin/sh", copy);
  const auto program = ProgramFile::open(copy);
  ASSERT_TRUE(program) << program.error();
  std::filesystem::remove(copy);
  const auto run = run_child(*program, {copy.string(), "-c", "echo $0"}, "", {}, {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->output, copy.string() + "\n");
}

TEST(RunChild, SaysWhenTheProgramCannotStart) {
  EXPECT_FALSE(ProgramFile::open("/nonexistent/program"));
  for (const auto& program : {ProgramFile{}, ProgramFile::open("/etc/passwd").value()}) {
    const auto run = run_child(program, {"program"}, "", {}, {});
    EXPECT_FALSE(run) << program.path();
  }
}

}  // namespace
}  // namespace parlune::platform
