#include "db/sqlite/transaction.h"

namespace parlune::db {

Result<Transaction, DbError> Transaction::begin(Connection& connection) {
  if (auto begun = connection.execute("BEGIN DEFERRED"); !begun) return unexpected(std::move(begun.error()));
  return Transaction(&connection);
}

Transaction::~Transaction() {
  if (connection_ != nullptr) rollback();
}

Result<void, DbError> Transaction::commit() {
  auto committed = connection_->execute("COMMIT");
  if (!committed) {
    rollback();
    return unexpected(std::move(committed.error()));
  }
  connection_ = nullptr;
  return {};
}

void Transaction::rollback() {
  // The library may already have rolled back on its own (some errors do).
  if (connection_->in_transaction()) (void)connection_->execute("ROLLBACK");
  connection_ = nullptr;
}

}  // namespace parlune::db
