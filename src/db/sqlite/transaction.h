// The one transaction form of the program: "BEGIN DEFERRED", "COMMIT" when the
// body succeeds, and a rollback on every other way out (failure or exception).
#pragma once

#include <type_traits>
#include <utility>

#include "base/result.h"
#include "db/db_error.h"
#include "db/sqlite/connection.h"

namespace parlune::db {

// Rolls back on destruction unless committed.
class Transaction {
 public:
  static Result<Transaction, DbError> begin(Connection& connection);
  Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Result<void, DbError> commit();

 private:
  explicit Transaction(Connection* connection) : connection_(connection) {}
  void rollback();

  Connection* connection_;  // null once committed or rolled back
};

// Runs body(connection) inside one transaction and commits when it succeeds.
template <class F>
auto in_transaction(Connection& connection, F&& body) -> std::invoke_result_t<F&, Connection&> {
  auto transaction = Transaction::begin(connection);
  if (!transaction) return unexpected(std::move(transaction.error()));
  auto result = body(connection);
  if (!result) return result;
  if (auto committed = transaction->commit(); !committed) return unexpected(std::move(committed.error()));
  return result;
}

}  // namespace parlune::db
