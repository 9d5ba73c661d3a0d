/*
 * Binds, steps and reads one prepared statement. Errors are held back at two points: a failed bind
 * is kept until step reports it, and a failed column read stays in the Row until read_row checks
 * it after the reader returns. Between these checks, binds and reads can be chained without a test
 * after each. On destruction the statement goes back to its cache rather than being finalised.
 */
#include "db/sqlite/statement.h"

#include <limits>

#include <fmt/format.h>
#include <sqlite3.h>

#include "db/sqlite/connection.h"

namespace parlune::db {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
  }
}

std::string column_label(sqlite3_stmt* stmt, int column) {
  const char* name = sqlite3_column_name(stmt, column);
  return fmt::format("column {} ({})", column, name != nullptr ? name : "?");
}

}  // namespace

// Compares the stored type itself, so the library's silent conversions never apply: the text "12"
// read as an integer is an error, not 12. After an earlier failure it returns false without
// looking at the column.
bool Row::expect_type(int column, int type) {
  if (error_) return false;
  const int actual = sqlite3_column_type(stmt_, column);
  if (actual == type) return true;
  fail(fmt::format("invalid column type: {} holds {}, expected {}", column_label(stmt_, column), type_name(actual),
                   type_name(type)));
  return false;
}

void Row::fail(std::string message) {
  // Keeps the first failure, which names the column that really went wrong.
  if (!error_) error_ = DbError::sqlite(SQLITE_MISMATCH, std::move(message));
}

void Row::fail_conversion(int column, std::string_view reason) {
  fail(fmt::format("conversion failed for {} of type TEXT: {}", column_label(stmt_, column), reason));
}

bool Row::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Row::text(int column) {
  if (!expect_type(column, SQLITE_TEXT)) return {};
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // Asked after the text, so it is the length of the UTF-8 form; using it keeps text with embedded
  // zero bytes whole.
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t Row::int64(int column) {
  if (!expect_type(column, SQLITE_INTEGER)) return 0;
  return sqlite3_column_int64(stmt_, column);
}

std::uint32_t Row::uint32(int column) {
  const std::int64_t value = int64(column);
  // A failed int64 gives 0, which would pass the range check below.
  if (error_) return 0;
  // 4294967295 still fits, while 4294967296 and -1 fail the row instead of wrapping.
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    fail(fmt::format("integral value out of range: {} holds {}", column_label(stmt_, column), value));
    return 0;
  }
  return static_cast<std::uint32_t>(value);
}

bool Row::boolean(int column) { return int64(column) != 0; }

std::optional<std::string> Row::optional_text(int column) {
  // Only NULL counts as absent; a value of another type still fails in text.
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Row::optional_int64(int column) {
  if (is_null(column)) return std::nullopt;
  return int64(column);
}

std::optional<std::uint32_t> Row::optional_uint32(int column) {
  if (is_null(column)) return std::nullopt;
  return uint32(column);
}

Statement::Statement(sqlite3_stmt* stmt, std::string sql, StatementCache* cache)
    : stmt_(stmt), sql_(std::move(sql)), cache_(cache) {}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)),
      cache_(other.cache_),
      bind_error_(std::move(other.bind_error_)) {}

Statement::~Statement() {
  if (stmt_ != nullptr) cache_->give_back(std::move(sql_), stmt_);
}

DbError Statement::library_error() const { return db::library_error(sqlite3_db_handle(stmt_)); }

void Statement::bind(int index, std::string_view value) {
  // An empty view may have no data pointer, which the library would bind as NULL.
  const char* data = value.empty() ? "" : value.data();
  // SQLITE_TRANSIENT makes the library copy the bytes, so the caller's string may end before the
  // first step. Only the first bind error is kept.
  if (sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK &&
      !bind_error_) {
    bind_error_ = library_error();
  }
}

void Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK && !bind_error_) bind_error_ = library_error();
}

void Statement::bind(int index, std::nullopt_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK && !bind_error_) bind_error_ = library_error();
}

Result<bool, DbError> Statement::step() {
  // Checked before stepping, so a statement with a failed bind never runs with NULL in that place.
  if (bind_error_) return unexpected(*bind_error_);
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return unexpected(library_error());
}

Result<int, DbError> Statement::execute() {
  while (true) {
    auto more = step();
    if (!more) return unexpected(std::move(more.error()));
    // The library counts the rows of the latest INSERT, UPDATE or DELETE, so the number means
    // something only after one of these.
    if (!*more) return sqlite3_changes(sqlite3_db_handle(stmt_));
  }
}

}  // namespace parlune::db
