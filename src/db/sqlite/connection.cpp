/*
 * Opens SQLite connections, runs batches and lends out prepared statements. Connection::prepare
 * goes to the cache, which hands over a matching entry or compiles the text; the Statement's
 * destructor brings it back through give_back. A Statement holds a plain pointer to the cache, so
 * it must be gone before its Connection is.
 */
#include "db/sqlite/connection.h"

#include <sqlite3.h>

namespace parlune::db {

namespace {
constexpr int kBusyTimeoutMs = 5000;
}

// Call it right after the failure: the library keeps only the latest error of a connection.
DbError library_error(sqlite3* db) { return DbError::sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

StatementCache::~StatementCache() {
  for (auto& entry : entries_) sqlite3_finalize(entry.stmt);
}

Result<Statement, DbError> StatementCache::prepare(std::string_view sql) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->sql == sql) {
      Entry entry = std::move(*it);
      entries_.erase(it);
      return Statement(entry.stmt, std::move(entry.sql), this);
    }
  }
  sqlite3_stmt* stmt = nullptr;
  // The persistent flag tells the library that the statement will be kept and reused for long.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    return unexpected(library_error(db_));
  }
  return Statement(stmt, std::string(sql), this);
}

void StatementCache::give_back(std::string sql, sqlite3_stmt* stmt) {
  // The reset ends a read that stopped early, as first does after one row; it keeps the bound
  // values, so those are cleared separately.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  entries_.insert(entries_.begin(), Entry{std::move(sql), stmt});
  // With 16 entries held, a returned statement makes 17 and the one returned longest ago is
  // finalised.
  if (entries_.size() > kCapacity) {
    sqlite3_finalize(entries_.back().stmt);
    entries_.pop_back();
  }
}

std::size_t StatementCache::size() const { return entries_.size(); }

void Connection::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>(db)) {}

Connection::~Connection() = default;

Result<Connection, DbError> Connection::open(const std::filesystem::path& path, Access access) {
  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  flags |= access == Access::ReadWrite ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Without a handle there is no connection to ask, so the text comes from the code alone.
  if (raw == nullptr) return unexpected(DbError::sqlite(rc, sqlite3_errstr(rc)));
  // Owned before rc is checked, because a failed open usually still yields a handle that must be
  // closed.
  Connection connection(raw);
  if (rc != SQLITE_OK) return unexpected(library_error(raw));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (access == Access::ReadOnly) {
    if (auto done = connection.execute_batch("PRAGMA query_only = ON;"); !done) {
      return unexpected(std::move(done.error()));
    }
  }
  return connection;
}

Result<Statement, DbError> Connection::prepare(std::string_view sql) { return cache_->prepare(sql); }

Result<void, DbError> Connection::execute_batch(std::string_view sql) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), next, static_cast<int>(end - next), &stmt, &tail) != SQLITE_OK) {
      return unexpected(library_error(db_.get()));
    }
    next = tail;
    if (stmt == nullptr) continue;  // only white space or a comment was left
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      // Taken before the finalize, which is itself a library call on this connection.
      auto error = library_error(db_.get());
      sqlite3_finalize(stmt);
      return unexpected(std::move(error));
    }
    sqlite3_finalize(stmt);
  }
  return {};
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }

// Autocommit is off from BEGIN until COMMIT or ROLLBACK, including after a rollback made by the
// library itself.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

}  // namespace parlune::db
