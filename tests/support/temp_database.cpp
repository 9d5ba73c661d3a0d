/*
 * Gives each test its own folder and a database file opened inside it. The repository connection
 * stays open for the fixture's life, while each statement run through exec or scalar gets a
 * short-lived connection of its own.
 */
#include "support/temp_database.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace parlune::test {

TempFolder::TempFolder() {
  // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
  // string.
  std::string pattern = (std::filesystem::temp_directory_path() / "parlune-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {
db::DbRepo open_or_throw(const std::filesystem::path& path) {
  auto repo = db::open_database(path);
  if (!repo) throw std::runtime_error("open_database failed: " + repo.error().message);
  return std::move(*repo);
}
}  // namespace

// Relies on the members' declaration order: the folder exists before the file is opened, and the
// repository is destroyed before the folder is removed.
TempDatabase::TempDatabase() : path_(folder_.path() / "mirtoai.db"), repo_(open_or_throw(path_)) {}

db::Connection TempDatabase::side_connection() const {
  auto connection = db::Connection::open(path_, db::Connection::Access::ReadWrite);
  if (!connection) throw std::runtime_error("side connection failed: " + connection.error().text);
  return std::move(*connection);
}

void TempDatabase::exec(std::string_view sql) const {
  auto connection = side_connection();
  auto done = connection.execute_batch(sql);
  // ASSERT_TRUE returns only from exec; the calling test runs on unless it checks for the failure.
  ASSERT_TRUE(done) << display(done.error()) << "\n" << sql;
}

std::int64_t TempDatabase::scalar(std::string_view sql) const {
  auto connection = side_connection();
  auto stmt = connection.prepare(sql);
  if (!stmt) throw std::runtime_error(display(stmt.error()));
  auto value = stmt->first([](db::Row& row) { return row.int64(0); });
  // The outer check catches a failed query, the inner one a query without a row.
  if (!value || !*value) throw std::runtime_error("no integer from: " + std::string(sql));
  return **value;
}

}  // namespace parlune::test
