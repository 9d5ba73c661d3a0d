/*
 * Reads the locale file that the installer leaves beside the executable and derives two things
 * from it: the locale from its content, and an installation marker from its last write time. The
 * fixture gives each test its own folder, where write sets the content and stamp the time. The
 * functions are tested directly and then through their commands; the last tests cover the marker's
 * number bounds and the folder of the running program.
 */
#include "lifecycle/installation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "support/test_app.h"

namespace parlune::lifecycle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class InstallerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seed and test name keep the folders of different tests apart.
    folder_ = fs::temp_directory_path() /
              ("parlune-install-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left; a leftover file would break the tests that expect
    // none.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& content) {
    std::ofstream(folder_ / kInstallerLocaleFile, std::ios::binary | std::ios::trunc) << content;
  }
  // Call after write: last_write_time needs an existing file, and a later write would set a new
  // time.
  void stamp(sys_time<nanoseconds> when) {
    fs::last_write_time(folder_ / kInstallerLocaleFile, file_clock::from_sys(when));
  }

  fs::path folder_;
};

// White space around the text is ignored, Unicode spaces included, but the rest must be id-ID in
// exactly this case. A byte order mark is not white space, so it leads to en-US.
TEST_F(InstallerFolder, LocaleIsIndonesianOnlyForExactlyIdId) {
  const struct {
    std::string content;
    std::string locale;
  } cases[] = {
      {"id-ID", "id-ID"},
      {"id-ID\n", "id-ID"},
      {"\r\n\t id-ID \u3000\u00A0", "id-ID"},
      {"ID-ID", "en-US"},
      {"id-id", "en-US"},
      {"en-US", "en-US"},
      {"", "en-US"},
      {"id-ID\xA0", "en-US"},  // a lone continuation byte is not UTF-8, so not white space
      {"\xEF\xBB\xBFid-ID", "en-US"},
      {"id-ID x", "en-US"},
  };
  for (const auto& c : cases) {
    write(c.content);
    EXPECT_EQ(read_installer_locale_file(folder_), c.locale) << c.content;
  }
}

TEST_F(InstallerFolder, NoFileOrNoFolderGivesEnglishAndNoMarker) {
  EXPECT_EQ(read_installer_locale_file(folder_), "en-US");
  EXPECT_EQ(read_installation_marker(folder_), "");
  EXPECT_EQ(read_installer_locale_file(std::nullopt), "en-US");
  EXPECT_EQ(read_installation_marker(std::nullopt), "");
}

// 2024-03-01 is 1709251200 seconds after 1970. The 123456789 nanoseconds are cut to 123456700, and
// both are written as one number.
TEST_F(InstallerFolder, MarkerIsTheLastWriteTimeInWholeHundredNanoseconds) {
  write("en-US");
  stamp(sys_days{2024y / 3 / 1} + nanoseconds(123'456'789));
  EXPECT_EQ(read_installation_marker(folder_), "1709251200123456700");

  // A reinstall rewrites the file with the same content: the marker changes.
  stamp(sys_days{2024y / 3 / 2});
  EXPECT_EQ(read_installation_marker(folder_), "1709337600000000000");

  // A time before 1970 gives a negative count, which has no marker.
  stamp(sys_days{1969y / 12 / 31});
  EXPECT_EQ(read_installation_marker(folder_), "");
}

TEST_F(InstallerFolder, CommandsReadTheFileBesideTheExecutableAndIgnoreTheirArguments) {
  auto app = std::make_shared<testing::TestApp>();
  app->set_executable_folder(folder_);
  lib::CommandRegistry commands;
  register_installation_commands(commands);
  const nlohmann::json arguments = {{"anything", 1}};
  using platform::CommandAnswer;

  // No file has been written yet, so the commands answer with the defaults and not with an error.
  EXPECT_EQ(testing::call_command(commands, *app, "installation_locale", arguments),
            (CommandAnswer{CommandAnswer::Kind::Json, R"("en-US")"}));
  EXPECT_EQ(testing::call_command(commands, *app, "installation_marker", arguments),
            (CommandAnswer{CommandAnswer::Kind::Json, R"("")"}));

  // The commands read the file at each call, so the new content shows up without registering
  // again.
  write("id-ID\n");
  stamp(sys_days{2025y / 1 / 1});
  EXPECT_EQ(testing::call_command(commands, *app, "installation_locale", arguments),
            (CommandAnswer{CommandAnswer::Kind::Json, R"("id-ID")"}));
  EXPECT_EQ(testing::call_command(commands, *app, "installation_marker", arguments),
            (CommandAnswer{CommandAnswer::Kind::Json, R"("1735689600000000000")"}));
}

// The last two digits are cut to zero, not rounded: 99 gives 0, and INT64_MAX, ending in 807,
// gives 800. Negative counts give an empty marker.
TEST(InstallationMarker, DigitsOfTheCountAtItsBounds) {
  const struct {
    std::int64_t unix_nanos;
    std::string marker;
  } cases[] = {
      {0, "0"}, {99, "0"}, {100, "100"}, {-1, ""}, {INT64_MAX, "9223372036854775800"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(installation_marker_of(c.unix_nanos), c.marker) << c.unix_nanos;
  }
}

TEST(InstallationFolder, RunningExecutableFolderHoldsThisTest) {
  const auto folder = running_executable_folder();
  ASSERT_TRUE(folder.has_value());
  // Relies on the test program being built under the name test_lifecycle.
  EXPECT_TRUE(fs::exists(*folder / "test_lifecycle"));
}

}  // namespace
}  // namespace parlune::lifecycle
