// The instance socket takes messages from any process of the same user: none
// may end the first instance or hold its UI thread.
#include "platform/linux/unix_single_instance.h"

#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace parlune::platform {
namespace {

class InstanceSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    auto role = first.claim([this](SecondLaunch launch) { launches.push_back(std::move(launch)); });
    ASSERT_TRUE(role);
    ASSERT_EQ(*role, InstanceRole::First);
  }

  std::filesystem::path socket_path() const {
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path())) {
      if (entry.path().filename().string().starts_with("parlune-test")) return entry.path() / "instance.sock";
    }
    return {};
  }

  int connect_peer() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path().c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  void send_and_finish(int fd, const std::string& text) const {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::shutdown(fd, SHUT_WR);
  }

  // Runs the UI loop until `count` launches arrived.
  void wait_for_launches(std::size_t count) {
    while (launches.size() < count) g_main_context_iteration(nullptr, TRUE);
  }

  test::TempDir runtime;
  linux_desktop::UnixSingleInstance first{"parlune-test"};
  std::vector<SecondLaunch> launches;
};

TEST_F(InstanceSocket, MessagesOfAnyShapeBringTheFirstForward) {
  const struct {
    std::string message;
    std::string working_folder;
  } cases[] = {
      {R"({"cwd":1})", ""},
      {R"({"cwd":null,"arguments":5})", ""},
      {R"({"arguments":[1,"x",{}],"cwd":"/home"})", "/home"},
      {"[]", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const int fd = connect_peer();
    send_and_finish(fd, c.message);
    wait_for_launches(1);
    EXPECT_EQ(launches[0].working_folder, c.working_folder) << c.message;
    launches.clear();
    ::close(fd);
  }
}

TEST_F(InstanceSocket, SilentPeersDoNotDelayAnotherOrHoldTheLoop) {
  std::vector<int> silent;
  for (int i = 0; i < 5; ++i) silent.push_back(connect_peer());
  const int speaking = connect_peer();
  send_and_finish(speaking, R"({"cwd":"/"})");
  wait_for_launches(1);
  // The silent peers are still waiting for their answer: the loop did not sit
  // on any of them before reading the one that spoke.
  for (const int fd : silent) {
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
    ::close(fd);
  }
  char answer[2];
  EXPECT_EQ(::read(speaking, answer, 2), 2);
  ::close(speaking);
}

TEST_F(InstanceSocket, ASecondStartFromAFolderThatIsNotUtf8ReachesTheFirst) {
  const auto odd = runtime.path() / "\xff\xfe";
  std::filesystem::create_directory(odd);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(odd);
  auto second = std::async(std::launch::async, [] {
    linux_desktop::UnixSingleInstance again{"parlune-test"};
    return again.claim([](SecondLaunch) {});
  });
  wait_for_launches(1);
  std::filesystem::current_path(before);
  const auto role = second.get();
  ASSERT_TRUE(role) << role.error();
  EXPECT_EQ(*role, InstanceRole::Second);
  EXPECT_TRUE(launches[0].arguments.empty());
  EXPECT_EQ(launches[0].working_folder.filename().string(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The program takes the instance before its toolkit starts and serves it once
// its loop runs: a start that came between, and gave up waiting for the
// answer, still reaches it then.
TEST(InstanceTakenEarly, AStartWhileTheFirstIsStartingReachesItOnceItServes) {
  test::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  linux_desktop::UnixSingleInstance first{"parlune-test"};
  const auto taken = first.take();
  ASSERT_TRUE(taken) << taken.error();
  ASSERT_EQ(*taken, InstanceRole::First);
  linux_desktop::UnixSingleInstance again{"parlune-test"};
  const auto role = again.take();
  ASSERT_TRUE(role) << role.error();
  EXPECT_EQ(*role, InstanceRole::Second);

  std::vector<SecondLaunch> launches;
  const auto served = first.claim([&](SecondLaunch launch) { launches.push_back(std::move(launch)); });
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(*served, InstanceRole::First);
  while (launches.empty()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace
}  // namespace parlune::platform
