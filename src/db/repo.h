// DbRepo, the shared handle of the program's one database connection, and the
// frame every repository operation runs in: the blocking pool, one lock, DbError.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "db/db_error.h"
#include "db/sqlite/connection.h"
#include "rt/task_pool.h"

namespace parlune::db {

// The library's own error, as opening reports it (not a DbError).
struct SqliteError {
  int code = 0;
  std::string message;

  bool operator==(const SqliteError&) const = default;
};
std::string display(const SqliteError& error);

class DbRepo {
 public:
  explicit DbRepo(Connection connection) : shared_(std::make_shared<Shared>(std::move(connection))) {}

  // Runs body(Connection&) on the blocking pool under the connection lock and
  // waits for it. A poisoned lock gives LockPoisoned without running the body;
  // an exception escaping the body poisons the lock for the rest of the run
  // (after an open transaction has been rolled back) and gives Join.
  template <class F>
  auto run(F body) const -> std::invoke_result_t<F&, Connection&> {
    using R = std::invoke_result_t<F&, Connection&>;
    auto done = rt::try_run_blocking([shared = shared_, body = std::move(body)]() mutable -> R {
      std::lock_guard lock(shared->mutex);
      if (shared->poisoned) return unexpected(DbError::lock_poisoned());
      try {
        return body(shared->connection);
      } catch (...) {
        shared->poisoned = true;
        throw;
      }
    });
    if (!done) return unexpected(DbError::join(std::move(done.error().message)));
    return std::move(*done);
  }

 private:
  struct Shared {
    explicit Shared(Connection c) : connection(std::move(c)) {}
    std::mutex mutex;
    bool poisoned = false;
    Connection connection;
  };
  std::shared_ptr<Shared> shared_;
};

// Opens (creating when missing) the database file at `path`, applies the schema
// and repairs the sessions that an earlier run left open.
Result<DbRepo, SqliteError> open_database(const std::filesystem::path& path);

}  // namespace parlune::db
