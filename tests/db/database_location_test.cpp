/*
 * Checks how the database path is built from the environment and then created on disk. The first
 * test sets XDG_DATA_HOME and HOME through a scope guard, so its cases don't leak into each other
 * or into later tests. The second works in a temporary folder and passes prepare_database_path a
 * folder directly, without reading the environment.
 */
#include "db/database_location.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_database.h"

namespace parlune::db {
namespace {

// Sets or clears one environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // setenv or unsetenv runs.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals passed here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DatabaseLocation, FollowsXdgDataHomeElseHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<std::string> folder;  // none: refused
  };
  // An empty or relative XDG_DATA_HOME counts as unset: "relative/path" gives the folder under
  // /home/ana.
  const Case cases[] = {
      {"/data", "/home/ana", "/data/com.mirtoai.desktop"},
      {std::nullopt, "/home/ana", "/home/ana/.local/share/com.mirtoai.desktop"},
      {"", "/home/ana", "/home/ana/.local/share/com.mirtoai.desktop"},
      {"relative/path", "/home/ana", "/home/ana/.local/share/com.mirtoai.desktop"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto folder = app_data_folder();
    EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, c.folder) << c.xdg.value_or("(unset)");
  }
}

TEST(DatabaseLocation, PrepareCreatesTheMissingParentsOrSaysWhyNot) {
  test::TempFolder root;
  auto path = prepare_database_path(root.path() / "a" / "b" / kAppIdentifier);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, root.path() / "a" / "b" / kAppIdentifier / "mirtoai.db");
  EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));

  const auto blocker = root.path() / "file";
  { std::ofstream(blocker) << "x"; }
  // A regular file stands where a parent folder is needed, so creating the folder has to fail.
  auto refused = prepare_database_path(blocker / kAppIdentifier);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace parlune::db
