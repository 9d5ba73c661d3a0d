// Columns that hold a record's JSON text and are read as part of the row: a
// text that does not decode fails the row as the library's conversion error
// of that column, carrying the reader's message (unlike from_stored_json).
#pragma once

#include <utility>

#include "db/sqlite/statement.h"
#include "records/codec.h"

namespace parlune::db {

template <class T>
T read_json_column(Row& row, int column) {
  auto record = records::from_json_text<T>(row.text(column));
  if (record) return std::move(*record);
  if (!row.error()) row.fail_conversion(column, record.error().message);
  return T{};
}

}  // namespace parlune::db
