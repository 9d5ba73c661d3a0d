// The launcher runs xdg-open with the address as its one argument, never
// through a shell; a stand-in xdg-open on PATH records what it was given.
#include "platform/linux/xdg_launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace parlune::platform {
namespace {

class XdgLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_opener("printf '%s\\n' \"$#\" \"$@\" > \"" + record().string() + "\"\n");
    setenv("PATH", bin().c_str(), 1);
  }

  std::filesystem::path bin() const { return folder.path() / "bin"; }
  std::filesystem::path record() const { return folder.path() / "record"; }
  std::string recorded() const {
    std::ifstream file(record());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  void install_opener(const std::string& body) const {
    std::filesystem::create_directories(bin());
    const auto path = bin() / "xdg-open";
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  test::TempDir folder;
  XdgLauncher launcher;
};

TEST_F(XdgLauncherTest, TheAddressIsOneArgumentAndNoShellReadsIt) {
  const std::string address = "https://example.com/a;touch${IFS}pwned$(touch pwned)`touch pwned`'\"&x=1|y";
  ASSERT_TRUE(launcher.open_uri(address));
  EXPECT_EQ(recorded(), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

TEST_F(XdgLauncherTest, TheOpenerInheritsNoDescriptorOfOurs) {
  const int held = ::open("/dev/null", O_RDONLY);  // as a socket or a file of ours would be open
  ASSERT_GE(held, 3);
  const auto fd = std::to_string(held);
  install_opener("if [ -e /proc/$$/fd/" + fd + " ]; then echo inherited; else echo closed; fi > \"" +
                 record().string() + "\"\n");
  const auto opened = launcher.open_uri("https://example.com/");
  ::close(held);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(recorded(), "closed\n");
}

TEST_F(XdgLauncherTest, RefusesAnythingButHttps) {
  for (const auto* address : {"http://example.com/", "file:///etc/passwd", "--help", "javascript:1"}) {
    EXPECT_EQ(launcher.open_uri(address), unexpected(std::string("only https links are opened"))) << address;
  }
  EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(XdgLauncherTest, ReportsAnOpenerThatFailsOrIsMissing) {
  install_opener("exit 3\n");
  EXPECT_EQ(launcher.open_uri("https://example.com/"),
            unexpected(std::string("xdg-open could not open the link (exit status 3)")));
  std::filesystem::remove(bin() / "xdg-open");
  const auto missing = launcher.open_uri("https://example.com/");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("xdg-open could not be started: ")) << missing.error();
}

// Without a desktop, xdg-open runs the browser in the foreground: the address
// counts as taken at the hand-off limit, and the opener is reaped when it ends.
TEST_F(XdgLauncherTest, AnOpenerThatStaysCountsAsTakenAndIsReaped) {
  const auto pid_file = folder.path() / "pid";
  install_opener("echo $$ > \"" + pid_file.string() + "\"\nprintf '%s\\n' \"$1\" > \"" + record().string() +
                 "\"\nexec /bin/sleep 30\n");
  XdgLauncher quick(std::chrono::milliseconds(200));
  ASSERT_TRUE(quick.open_uri("https://example.com/page"));
  EXPECT_EQ(recorded(), "https://example.com/page\n");
  std::ifstream pid_text(pid_file);
  pid_t child = 0;
  pid_text >> child;
  ASSERT_GT(child, 0);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  // The waiter thread reaps it: the pid stops naming a process (not even a zombie).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (kill(child, 0) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_NE(kill(child, 0), 0);
}

}  // namespace
}  // namespace parlune::platform
