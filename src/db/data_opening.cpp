#include "db/data_opening.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "base/clock.h"
#include "db/database_location.h"
#include "db/schema.h"

namespace parlune::db {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The check reads every page once; a file too large to read in this time is
// taken as sound rather than holding up the start.
constexpr std::chrono::milliseconds kQuickCheckLimit{1000};
// Below this much room the folder counts as full: the journal needs pages.
constexpr std::uintmax_t kFullBelowBytes = 1024 * 1024;

SqliteError library_error_of(DbError error) { return SqliteError{error.sqlite_code, std::move(error.text)}; }

int primary_code(const DbError& error) { return error.sqlite_code & 0xff; }

bool damaged_code(int primary) { return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB; }

enum class Check { sound, damaged, unchecked };

Check quick_check(Connection& connection) {
  const auto deadline = SteadyClock::now() + kQuickCheckLimit;
  sqlite3_progress_handler(
      connection.raw(), 1000,
      [](void* limit) { return SteadyClock::now() > *static_cast<const SteadyClock::time_point*>(limit) ? 1 : 0; },
      const_cast<SteadyClock::time_point*>(&deadline));
  auto result = connection.query_first("PRAGMA quick_check(1)", [](Row& row) { return row.text(0); });
  sqlite3_progress_handler(connection.raw(), 0, nullptr, nullptr);
  if (result) return *result == "ok" ? Check::sound : Check::damaged;
  if (primary_code(result.error()) == SQLITE_INTERRUPT) {
    spdlog::warn("database check skipped: longer than {} ms", kQuickCheckLimit.count());
    return Check::unchecked;
  }
  return damaged_code(primary_code(result.error())) ? Check::damaged : Check::unchecked;
}

// An empty database with the schema, refusing writes: the pages read nothing
// rather than fail when there is no file to read.
Result<Connection, DbError> empty_read_only() {
  auto connection = Connection::open(":memory:", Connection::Access::ReadWrite);
  if (!connection) return connection;
  if (auto made = migrate_database(*connection); !made) return unexpected(std::move(made.error()));
  if (auto locked = connection->execute_batch("PRAGMA query_only = ON;"); !locked) {
    return unexpected(std::move(locked.error()));
  }
  return connection;
}

// A file name as an SQLite URI path: every byte outside the plain set escaped.
std::string uri_path(const std::filesystem::path& path) {
  std::string out;
  for (const unsigned char c : path.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '-' || c == '_';
    out += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  }
  return out;
}

Result<void, DbError> readable(Connection& connection) {
  return connection.query_integer("SELECT COUNT(*) FROM sqlite_master").map([](std::int64_t) {});
}

// The file for reading only. A write-ahead-log file in a folder that cannot be
// written has no shared-memory index to open: then the file is read as it
// stands (immutable), which is what the folder holds.
Result<Connection, DbError> open_for_reading(const std::filesystem::path& path) {
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return empty_read_only();
  auto connection = Connection::open(path, Connection::Access::ReadOnly);
  if (connection && readable(*connection)) return connection;
  auto as_it_stands = Connection::open("file:" + uri_path(path) + "?immutable=1", Connection::Access::ReadOnly);
  if (!as_it_stands) return as_it_stands;
  if (auto read = readable(*as_it_stands); !read) return unexpected(std::move(read.error()));
  return as_it_stands;
}

// Why the folder takes no writes, if that is why the file could not be opened
// for saving: too little room, or a file cannot be made there at all.
std::optional<SavingOff> folder_refusal(const std::filesystem::path& folder) {
  std::error_code error;
  const auto space = std::filesystem::space(folder, error);
  if (!error && space.available < kFullBelowBytes) return SavingOff::folderFull;
  const auto probe = folder / ".write-check";
  bool written = false;
  {
    std::ofstream file(probe, std::ios::binary | std::ios::trunc);
    written = file && file.write("x", 1) && file.flush();
  }
  std::filesystem::remove(probe, error);
  if (written) return std::nullopt;
  return std::filesystem::is_directory(folder, error) ? SavingOff::folderReadOnly : SavingOff::folderFull;
}

std::filesystem::path with_suffix(std::filesystem::path path, const char* suffix) { return path += suffix; }

// Both missing, or both there with the same bytes.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool a_there = std::filesystem::exists(a, error);
  if (a_there != std::filesystem::exists(b, error)) return false;
  if (!a_there) return true;
  if (std::filesystem::file_size(a, error) != std::filesystem::file_size(b, error) || error) return false;
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(left), {}, std::istreambuf_iterator<char>(right));
}

// An earlier start's copy of the same damaged file, so that each start on it
// does not add another.
std::optional<std::filesystem::path> earlier_copy(const std::filesystem::path& path) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
    const auto name = entry.path().filename().string();
    if (!name.starts_with("mirtoai.damaged-") || !name.ends_with(".db")) continue;
    if (same_file(path, entry.path()) && same_file(with_suffix(path, "-wal"), with_suffix(entry.path(), "-wal"))) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// mirtoai.damaged-<millis>.db beside the file, with its write-ahead log.
std::optional<std::filesystem::path> keep_damaged_copy(const std::filesystem::path& path) {
  if (auto kept = earlier_copy(path)) return kept;
  const auto copy = path.parent_path() / fmt::format("mirtoai.damaged-{}.db", base::now_unix_millis());
  std::error_code error;
  std::filesystem::copy_file(path, copy, error);
  const auto wal = with_suffix(path, "-wal");
  if (!error && std::filesystem::exists(wal, error)) std::filesystem::copy_file(wal, with_suffix(copy, "-wal"), error);
  if (error) {
    spdlog::error("no copy of the damaged database made: {}", error.message());
    return std::nullopt;
  }
  return copy;
}

Result<OpenedData, SqliteError> reading_only(const std::filesystem::path& path, DataState state) {
  auto connection = open_for_reading(path);
  if (!connection) connection = empty_read_only();
  if (!connection) return unexpected(library_error_of(std::move(connection.error())));
  return OpenedData{DbRepo(std::move(*connection)), std::move(state)};
}

Result<OpenedData, SqliteError> damaged(const std::filesystem::path& path) {
  spdlog::error("the database file failed its check; opened for reading only");
  DataState state{SavingOff::damaged, std::nullopt};
  if (auto copy = keep_damaged_copy(path)) state.damagedCopy = copy->string();
  return reading_only(path, std::move(state));
}

bool cannot_write_code(int primary) {
  return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
         primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// Read-write with the schema, after the check; a failure closes the file.
Result<Connection, DbError> open_for_saving(const std::filesystem::path& path) {
  auto connection = Connection::open(path, Connection::Access::ReadWrite);
  if (!connection) return connection;
  if (quick_check(*connection) == Check::damaged) {
    return unexpected(DbError::sqlite(SQLITE_CORRUPT, "the file failed its check"));
  }
  if (auto migrated = migrate_database(*connection); !migrated) return unexpected(std::move(migrated.error()));
  return connection;
}

}  // namespace

Result<OpenedData, SqliteError> open_data_folder(const std::filesystem::path& folder) {
  auto path = prepare_database_path(folder);
  if (!path) {
    spdlog::error("{}; saving is off", path.error());
    return reading_only(folder / kDatabaseFileName, DataState{SavingOff::folderReadOnly, std::nullopt});
  }
  auto writable = open_for_saving(*path);
  if (writable) return OpenedData{DbRepo(std::move(*writable)), DataState{}};
  const int primary = primary_code(writable.error());
  if (damaged_code(primary)) return damaged(*path);
  const auto refusal = cannot_write_code(primary) ? folder_refusal(folder) : std::nullopt;
  if (!refusal) return unexpected(library_error_of(std::move(writable.error())));
  spdlog::error("the database cannot be written ({}); opened for reading only", writable.error().text);
  return reading_only(*path, DataState{*refusal, std::nullopt});
}

Result<void, SqliteError> start_fresh_database(const DbRepo& repo, const std::filesystem::path& folder) {
  const auto path = folder / kDatabaseFileName;
  auto done = repo.run([&](Connection& current) -> Result<void, DbError> {
    auto placeholder = empty_read_only();
    if (!placeholder) return unexpected(std::move(placeholder.error()));
    current = std::move(*placeholder);  // the damaged file is closed
    std::error_code error;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(with_suffix(path, suffix), error);
      if (error) return unexpected(DbError::sqlite(SQLITE_CANTOPEN, error.message()));
    }
    auto fresh = Connection::open(path, Connection::Access::ReadWrite);
    if (!fresh) return unexpected(std::move(fresh.error()));
    if (auto made = migrate_database(*fresh); !made) return made;
    current = std::move(*fresh);
    return {};
  });
  if (!done) return unexpected(library_error_of(std::move(done.error())));
  return {};
}

}  // namespace parlune::db
