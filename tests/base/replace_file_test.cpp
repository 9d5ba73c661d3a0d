/*
 * Checks that a file is created or replaced as a whole, through symbolic links too, and that a
 * refused or failed replacement leaves the folder as it was. Each test works in its own temporary
 * folder and counts the entries where a leftover temporary file would show.
 */
#include "base/replace_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "support/temp_database.h"

namespace parlune::base {
namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t entries(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(ReplaceFile, CreatesOrReplacesWholeKeepingTheMode) {
  test::TempFolder folder;
  const auto target = folder.path() / "a.md";
  ASSERT_TRUE(replace_file(target, "first"));
  EXPECT_EQ(contents(target), "first");
  ::chmod(target.c_str(), 0640);
  // Shorter than the first text, so leftover bytes of the old contents would show.
  ASSERT_TRUE(replace_file(target, "2"));
  EXPECT_EQ(contents(target), "2");
  struct stat info {};
  ::stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(ReplaceFile, WritesThroughASymbolicLink) {
  test::TempFolder folder;
  const auto real = folder.path() / "real.ics";
  std::ofstream(real) << "old";
  // The link's target is relative, so it resolves against the link's folder and not the working
  // directory.
  std::filesystem::create_symlink("real.ics", folder.path() / "link.ics");
  ASSERT_TRUE(replace_file(folder.path() / "link.ics", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.ics"));
  EXPECT_EQ(contents(real), "new");
}

TEST(ReplaceFile, RefusesFoldersAndMissingFolders) {
  test::TempFolder folder;
  EXPECT_FALSE(replace_file(folder.path(), "x"));
  EXPECT_FALSE(replace_file(folder.path() / "missing" / "x", "x"));
  EXPECT_EQ(entries(folder.path()), 0u);
}

// A write cut short by the file-size limit (which holds even for root) leaves
// the old file byte for byte and no temporary file.
TEST(ReplaceFile, AFailedWriteLeavesTheOldFile) {
  test::TempFolder folder;
  const auto target = folder.path() / "keep.md";
  const std::string old(4096, 'o');
  std::ofstream(target) << old;
  // The limit applies to a whole process, so a child takes it and the test process keeps writing
  // freely.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills a process that writes past the limit; ignored, the write fails
    // with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Leaves without running destructors, so the folder stays for the parent to inspect.
    _exit(replace_file(target, std::string(8192, 'n')) ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(contents(target), old);
  EXPECT_EQ(entries(folder.path()), 1u);
}

}  // namespace
}  // namespace parlune::base
