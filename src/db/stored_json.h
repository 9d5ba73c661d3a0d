// The JSON text of payload columns: records written compactly in declaration
// order and read back strictly; a text that does not read is reported with the
// repository's own words, never with the reader's message.
#pragma once

#include <string>

#include "base/result.h"
#include "db/db_error.h"
#include "db/db_texts.h"
#include "records/codec.h"

namespace parlune::db {

template <class T>
std::string to_stored_json(const T& record) {
  return records::to_json_text(record);
}

// The whole text must be the value; only JSON white space may follow it.
template <class T>
Result<T, DbError> from_stored_json(std::string text) {
  auto record = records::from_json_text<T>(text);
  if (!record) return unexpected(DbError::not_found(texts::kStoredJsonInvalid));
  return std::move(*record);
}

}  // namespace parlune::db
