// A prepared statement of the one connection: positional binding, stepping and
// reading rows by the column rules of the repositories, then back to the cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "db/db_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace parlune::db {

class StatementCache;
class Row;

// For `.map(ignore_count)` on an execute whose number of changed rows does not matter.
inline void ignore_count(int) {}

namespace detail {
template <class R>
struct unwrap_result {
  using type = R;
};
template <class T>
struct unwrap_result<Result<T, DbError>> {
  using type = T;
};
// The value a row reader gives: its result, or the value inside its Result.
template <class F>
using row_value_t = typename unwrap_result<std::invoke_result_t<F&, Row&>>::type;
}  // namespace detail

// Reads the columns of the current row. The first failed read is kept and every
// later read of the row yields an empty value, so a whole record can be read in
// one expression and checked once.
class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  std::string text(int column);
  std::int64_t int64(int column);
  std::uint32_t uint32(int column);
  bool boolean(int column);  // any INTEGER other than 0 reads as true
  std::optional<std::string> optional_text(int column);
  std::optional<std::int64_t> optional_int64(int column);
  std::optional<std::uint32_t> optional_uint32(int column);
  bool is_null(int column) const;

  // Marks the row as failed by a value that the caller could not convert, in
  // the library's error form (a conversion failure of that column).
  void fail_conversion(int column, std::string_view reason);

  const std::optional<DbError>& error() const { return error_; }

 private:
  bool expect_type(int column, int type);
  void fail(std::string message);

  sqlite3_stmt* stmt_;
  std::optional<DbError> error_;
};

class Statement {
 public:
  Statement(sqlite3_stmt* stmt, std::string sql, StatementCache* cache);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Binds the values to ?1, ?2, ... in order. A failed bind is reported by the next step.
  template <class... Args>
  Statement& bind_all(const Args&... args) {
    int index = 1;
    (bind(index++, args), ...);
    return *this;
  }

  void bind(int index, std::string_view value);
  void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
  void bind(int index, const char* value) { bind(index, std::string_view(value)); }
  void bind(int index, std::int64_t value);
  void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, std::uint32_t value) { bind(index, static_cast<std::int64_t>(value)); }
  void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  void bind(int index, std::nullopt_t);
  template <class T>
  void bind(int index, const std::optional<T>& value) {
    if (value) {
      bind(index, *value);
    } else {
      bind(index, std::nullopt);
    }
  }

  // Steps once: true when a row is ready, false when the statement is done.
  Result<bool, DbError> step();

  // Runs to the end, ignoring any rows; gives the number of rows changed.
  Result<int, DbError> execute();

  // Reads every row with `read` (Row& -> T, or Row& -> Result<T, DbError>). The
  // first row that fails ends the read with its error; no partial list is given.
  template <class F>
  auto all(F&& read) -> Result<std::vector<detail::row_value_t<F>>, DbError> {
    std::vector<detail::row_value_t<F>> rows;
    while (true) {
      auto more = step();
      if (!more) return unexpected(std::move(more.error()));
      if (!*more) return rows;
      auto value = read_row(read);
      if (!value) return unexpected(std::move(value.error()));
      rows.push_back(std::move(*value));
    }
  }

  // Reads the first row, if there is one.
  template <class F>
  auto first(F&& read) -> Result<std::optional<detail::row_value_t<F>>, DbError> {
    auto more = step();
    if (!more) return unexpected(std::move(more.error()));
    if (!*more) return std::nullopt;
    auto value = read_row(read);
    if (!value) return unexpected(std::move(value.error()));
    return std::optional(std::move(*value));
  }

  Row row() const { return Row(stmt_); }

 private:
  template <class F>
  auto read_row(F& read) -> Result<detail::row_value_t<F>, DbError> {
    Row row(stmt_);
    auto value = read(row);
    if (row.error()) return unexpected(*row.error());
    return value;
  }

  DbError library_error() const;

  sqlite3_stmt* stmt_;
  std::string sql_;
  StatementCache* cache_;
  std::optional<DbError> bind_error_;
};

}  // namespace parlune::db
