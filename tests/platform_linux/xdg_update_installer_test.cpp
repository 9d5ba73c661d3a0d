// The setup program goes to the desktop's opener as its one argument, whatever
// its path holds; the opener's exit status decides whether it was accepted.
#include "platform/linux/xdg_update_installer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace parlune::platform {
namespace {

class XdgUpdateInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "bin");
    opener("printf '%s\\n' \"$#\" \"$@\" > \"" + (folder.path() / "record").string() + "\"\nexit ${EXIT:-0}\n");
    setenv("PATH", (folder.path() / "bin").c_str(), 1);
  }
  void opener(const std::string& body) {
    const auto path = folder.path() / "bin" / "xdg-open";
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  std::string recorded() {
    std::ifstream file(folder.path() / "record");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  test::TempDir folder;
  XdgUpdateInstaller installer;
};

TEST_F(XdgUpdateInstallerTest, ThePathIsOneArgumentHoweverItIsWritten) {
  const auto file = folder.path() / "a b'\"; touch pwned\nc" / "Parlune_0.2.52_x64-setup.exe";
  ASSERT_TRUE(installer.start(file, "passive"));
  // The leading 1 is what proves a single argument: the path holds a newline, so the number of
  // recorded lines would not tell.
  EXPECT_EQ(recorded(), "1\n" + file.string() + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(XdgUpdateInstallerTest, OnlyExitStatusZeroIsAccepted) {
  for (const char* status : {"3", "4"}) {
    // The opener inherits this variable, so each round makes the same script exit with another
    // status.
    setenv("EXIT", status, 1);
    const auto refused = installer.start(folder.path() / "setup.exe", "passive");
    ASSERT_FALSE(refused) << status;
    EXPECT_EQ(refused.error(), std::string("xdg-open could not open the setup program (exit status ") + status + ")");
  }
  // With the variable gone the script falls back to status 0, the one that counts as accepted.
  unsetenv("EXIT");
  EXPECT_TRUE(installer.start(folder.path() / "setup.exe", "passive"));
}

}  // namespace
}  // namespace parlune::platform
