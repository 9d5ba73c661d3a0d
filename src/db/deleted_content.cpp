#include "db/deleted_content.h"

#include <spdlog/spdlog.h>

namespace parlune::db {

void empty_write_ahead_log(Connection& c) {
  // One row: busy (1 when a reader kept the checkpoint from finishing), log frames, frames checkpointed.
  auto busy = c.query_first("PRAGMA wal_checkpoint(TRUNCATE)", [](Row& row) { return row.int64(0); });
  if (!busy) {
    spdlog::warn("write-ahead log checkpoint after a delete failed: {}", display(busy.error()));
  } else if (busy->value_or(0) != 0) {
    spdlog::warn(
        "write-ahead log checkpoint after a delete was busy; deleted text stays in the log until the next one");
  }
}

Result<int, DbError> clear_log_after_delete(Connection& c, Result<int, DbError> deleted) {
  if (deleted && *deleted > 0) empty_write_ahead_log(c);
  return deleted;
}

}  // namespace parlune::db
