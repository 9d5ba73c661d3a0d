/*
 * Pins the text display gives for four kinds of DbError; for a SQLite error the message is shown
 * but the numeric code, here 1, is not.
 */
#include "db/db_error.h"

#include <gtest/gtest.h>

namespace parlune::db {
namespace {

TEST(DbError, DisplayTexts) {
  EXPECT_EQ(display(DbError::sqlite(1, "no such table: x")), "sqlite error: no such table: x");
  EXPECT_EQ(display(DbError::not_found("Data tersimpan tidak valid.")), "not found: Data tersimpan tidak valid.");
  EXPECT_EQ(display(DbError::join("cancelled")), "blocking task failed: cancelled");
  EXPECT_EQ(display(DbError::lock_poisoned()), "database lock poisoned");
}

}  // namespace
}  // namespace parlune::db
