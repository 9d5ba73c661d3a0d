// How the start opens mirtoai.db in the data folder. Read-write with the schema
// when it can; after a quick check of the file, bounded in time. A full or
// read-only folder opens the data for reading only; a damaged file is copied
// beside itself first and opened for reading what still reads.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "db/data_state.h"
#include "db/repo.h"

namespace parlune::db {

struct OpenedData {
  DbRepo repo;
  DataState state;
};

// Fails only when not even reading is possible.
Result<OpenedData, SqliteError> open_data_folder(const std::filesystem::path& folder);

// After a damaged start: the damaged file (its copy stays) gives way to a fresh
// database with the schema, behind the same handle. The handle keeps an empty
// read-only database when the fresh one cannot be made.
Result<void, SqliteError> start_fresh_database(const DbRepo& repo, const std::filesystem::path& folder);

}  // namespace parlune::db
