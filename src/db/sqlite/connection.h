// The SQLite connection behind a thin RAII wrapper: opening with the program's
// settings, a small cache of prepared statements, multi-statement batches.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"
#include "db/sqlite/statement.h"

struct sqlite3;

namespace parlune::db {

// The failure of a library call on `db`, with its extended result code and text.
DbError library_error(sqlite3* db);

// Up to 16 prepared statements, most recently used first. A statement is taken
// out while in use, so one text can be in use twice without sharing a cursor.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 16;

  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  Result<Statement, DbError> prepare(std::string_view sql);
  void give_back(std::string sql, sqlite3_stmt* stmt);
  std::size_t size() const;

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt* stmt;
  };
  sqlite3* db_;
  std::vector<Entry> entries_;  // most recently returned first
};

class Connection {
 public:
  enum class Access {
    ReadWrite,  // read-write, created when missing
    ReadOnly,   // read-only and `query_only`, for tools that read the program's file
  };

  // Opens with URI names accepted, the library's own mutex off (callers
  // serialise all use), extended result codes on and a 5,000 ms busy timeout.
  static Result<Connection, DbError> open(const std::filesystem::path& path, Access access);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  ~Connection();

  // Prepares through the statement cache.
  Result<Statement, DbError> prepare(std::string_view sql);

  // Prepares, binds ?1.. in order, and runs to the end; gives the rows changed.
  template <class... Args>
  Result<int, DbError> execute(std::string_view sql, const Args&... args) {
    auto stmt = prepare(sql);
    if (!stmt) return unexpected(std::move(stmt.error()));
    return stmt->bind_all(args...).execute();
  }

  // Prepares, binds ?1.. in order, and reads the first row with `read`, if any.
  template <class F, class... Args>
  auto query_first(std::string_view sql, F&& read, const Args&... args)
      -> Result<std::optional<detail::row_value_t<F>>, DbError> {
    auto stmt = prepare(sql);
    if (!stmt) return unexpected(std::move(stmt.error()));
    return stmt->bind_all(args...).first(std::forward<F>(read));
  }

  // Prepares, binds ?1.. in order, and reads every row with `read`.
  template <class F, class... Args>
  auto query_all(std::string_view sql, F&& read, const Args&... args)
      -> Result<std::vector<detail::row_value_t<F>>, DbError> {
    auto stmt = prepare(sql);
    if (!stmt) return unexpected(std::move(stmt.error()));
    return stmt->bind_all(args...).all(std::forward<F>(read));
  }

  // The integer in the first column of the one row of a SELECT EXISTS(...) or
  // SELECT COUNT(*) (0 when, unexpectedly, there is no row).
  template <class... Args>
  Result<std::int64_t, DbError> query_integer(std::string_view sql, const Args&... args) {
    return query_first(
               sql, [](Row& row) { return row.int64(0); }, args...)
        .map([](auto value) { return value.value_or(0); });
  }

  // Runs each statement of a multi-statement text in turn, outside the cache,
  // ignoring the rows any of them returns; the first failure ends the batch.
  Result<void, DbError> execute_batch(std::string_view sql);

  std::int64_t last_insert_rowid() const;
  bool in_transaction() const;
  sqlite3* raw() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  explicit Connection(sqlite3* db);

  // The cache is destroyed before the connection, so every statement is
  // finalised before the library closes.
  std::unique_ptr<sqlite3, Closer> db_;
  std::unique_ptr<StatementCache> cache_;
};

}  // namespace parlune::db
