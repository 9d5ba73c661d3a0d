// A real mirtoai.db in a fresh temporary folder, removed with the fixture, and
// a side connection for seeding rows the repositories themselves never write.
#pragma once

#include <filesystem>
#include <string_view>

#include "db/repo.h"
#include "db/sqlite/connection.h"

namespace parlune::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TempDatabase {
 public:
  TempDatabase();

  const std::filesystem::path& path() const { return path_; }
  const db::DbRepo& repo() const { return repo_; }

  // A second read-write connection to the file, foreign keys off, for seeding
  // and inspecting rows outside the repositories. Fails the test on error.
  db::Connection side_connection() const;
  // Runs `sql` on a side connection; fails the test on error.
  void exec(std::string_view sql) const;
  // The single integer of `sql`.
  std::int64_t scalar(std::string_view sql) const;

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  db::DbRepo repo_;
};

}  // namespace parlune::test
