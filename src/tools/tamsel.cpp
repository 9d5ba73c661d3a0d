#include "tools/tamsel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sqlite3.h>

#include "base/result.h"
#include "db/sqlite/connection.h"
#include "json/writer.h"
#include "tools/tool_texts.h"

namespace parlune::tools {
namespace {

constexpr std::string_view kOutputSuffix = ".recorded.csv";

// Metrics in report order.
enum Metric : std::size_t { stt_processing, answer_trigger_to_first_token, vision_to_first_token, metric_count };
constexpr std::array<std::string_view, metric_count> kMetricNames{"stt_processing", "answer_trigger_to_first_token",
                                                                  "vision_to_first_token"};

struct Sample {
  Metric metric;
  std::int64_t message_id;
  std::uint32_t milliseconds;
};

// The text after "Error: ": the tool's own messages quoted, other failures as they stand.
struct Failure {
  std::string description;
};

Failure own(std::string_view message) {
  Failure failure;
  json::append_string(failure.description, message);
  return failure;
}

Failure database(const db::DbError& error) {
  return Failure{"SQLite error " + std::to_string(error.sqlite_code) + ": " + error.text};
}

Failure system(std::string_view path, int error_number) {
  return Failure{std::string(path) + ": " + std::strerror(error_number)};
}

// The library reads a name beginning "file:" as a URI naming another file;
// "./" keeps a relative path a plain name.
std::filesystem::path plain_name(std::string_view path) {
  std::filesystem::path name{std::string(path)};
  return name.is_absolute() ? name : std::filesystem::path("./" + std::string(path));
}

// The file as an immutable URI: read without a lock and without making a -wal
// or -shm file beside it, as fits only a file no program has open.
std::filesystem::path immutable_name(std::string_view path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(std::filesystem::path{std::string(path)}, error);
  std::string uri = "file:";
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : (error ? std::string(path) : absolute.string())) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 0x0F];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// What a hostile file may cost: values of at most this many bytes, and this
// many steps of the engine in all (a view or a query that never ends stops).
constexpr int kLengthLimit = 16 * 1024 * 1024;
constexpr int kStepsPerCheck = 1000;
constexpr std::uint64_t kStepBudget = 1'000'000'000;

int spend_steps(void* steps_left) {
  auto& left = *static_cast<std::uint64_t*>(steps_left);
  if (left < kStepsPerCheck) return 1;
  left -= kStepsPerCheck;
  return 0;
}

// The header's read version, 2 for a WAL database.
bool wal_database(std::string_view path) {
  std::ifstream file{std::string(path), std::ios::binary};
  std::array<char, 20> header{};
  return file.read(header.data(), header.size()) && header[18] == 2;
}

// Only a WAL database without its log is closed: a program that has it open
// keeps the log beside it. Any other file (a live WAL database, or one with a
// rollback journal, which shows no sign of a writer) is read with the normal
// locks, so that a write in progress is waited for and a journal a crashed
// write left refuses the read, never reported half-made.
Result<db::Connection, db::DbError> open_read_only(std::string_view path, std::uint64_t& steps_left) {
  std::error_code no_log;
  const bool closed =
      wal_database(path) && !std::filesystem::exists(std::filesystem::path{std::string(path) + "-wal"}, no_log);
  auto connection =
      db::Connection::open(closed ? immutable_name(path) : plain_name(path), db::Connection::Access::ReadOnly);
  if (!connection) return connection;
  sqlite3_limit(connection->raw(), SQLITE_LIMIT_LENGTH, kLengthLimit);
  // trusted_schema stays on: the program's own indexes call json_extract.
  sqlite3_progress_handler(connection->raw(), kStepsPerCheck, &spend_steps, &steps_left);
  return connection;
}

Result<std::vector<Sample>, Failure> read_samples(std::string_view database_path, std::string_view session) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path{std::string(database_path)}, error)) {
    return unexpected(own(texts::kTamselNoDatabase));
  }
  std::uint64_t steps_left = kStepBudget;
  auto connection = open_read_only(database_path, steps_left);
  if (!connection) return unexpected(database(connection.error()));
  // The two names must be tables: a view could run anything.
  const auto tables = connection->query_integer(
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('sessions', 'messages')");
  if (!tables) return unexpected(database(tables.error()));
  if (*tables != 2) return unexpected(own(texts::kTamselNotTables));

  // Values are read on a copy of the row, so one the tool cannot take is its
  // own failure rather than the library's.
  auto flag = connection->query_first(
      "SELECT save_transcript FROM sessions WHERE id = ?1",
      [](const db::Row& row) {
        auto probe = row;
        const auto value = probe.optional_int64(0);
        return probe.error() ? std::nullopt : value;
      },
      std::string(session));
  if (!flag) return unexpected(database(flag.error()));
  if (!*flag) return unexpected(Failure{"query returned no rows"});
  if (!**flag) return unexpected(Failure{"invalid save_transcript of session " + std::string(session)});
  if (***flag == 0) return unexpected(own(texts::kTamselNoTimings));

  // One sample at most per message; a value it cannot take names its column.
  struct Read {
    std::optional<Sample> sample;
    const char* invalid_column = nullptr;
    std::int64_t id = 0;
  };
  auto rows = connection->query_all(
      "SELECT id, role, stt_ms, ttft_ms FROM messages WHERE session_id = ?1 ORDER BY id",
      [](const db::Row& message_row) -> Read {
        auto row = message_row;
        const auto id = row.int64(0);
        if (row.error()) return {std::nullopt, "id", id};
        const auto role = row.text(1);
        if (row.error()) return {std::nullopt, "role", id};
        const auto stt = row.optional_uint32(2);
        if (row.error()) return {std::nullopt, "stt_ms", id};
        const auto ttft = row.optional_uint32(3);
        if (row.error()) return {std::nullopt, "ttft_ms", id};
        if (role == "candidate" || role == "interviewer") {
          if (stt) return {Sample{stt_processing, id, *stt}};
        } else if (ttft) {
          return {Sample{role == "vision" ? vision_to_first_token : answer_trigger_to_first_token, id, *ttft}};
        }
        return {};
      },
      std::string(session));
  if (!rows) return unexpected(database(rows.error()));
  std::vector<Sample> samples;
  samples.reserve(rows->size());
  for (const auto& row : *rows) {
    if (row.invalid_column) {
      return unexpected(
          Failure{"invalid " + std::string(row.invalid_column) + " of message " + std::to_string(row.id)});
    }
    if (row.sample) samples.push_back(*row.sample);
  }
  if (samples.empty()) return unexpected(own(texts::kTamselNoSamples));
  return samples;
}

// Creates the file new (nothing is overwritten) and writes every byte; what was
// written before a failure stays.
Result<void, Failure> write_new_file(std::string_view path, std::string_view bytes) {
  const int fd = ::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return unexpected(system(path, errno));
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error_number = errno;
      ::close(fd);
      return unexpected(system(path, error_number));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0) return unexpected(system(path, errno));
  return {};
}

std::string csv(const std::vector<Sample>& samples) {
  std::string text = "origin,message_id,metric,milliseconds\n";
  for (const auto& sample : samples) {
    text += "recorded_session,";
    text += std::to_string(sample.message_id);
    text += ',';
    text += kMetricNames[sample.metric];
    text += ',';
    text += std::to_string(sample.milliseconds);
    text += '\n';
  }
  return text;
}

// Nearest rank: the value at zero-based index ceil(n * percent / 100) - 1.
std::uint32_t percentile(const std::vector<std::uint32_t>& sorted, std::size_t percent) {
  return sorted[(sorted.size() * percent + 99) / 100 - 1];
}

std::string summary(const std::vector<Sample>& samples) {
  std::string text;
  for (std::size_t metric = 0; metric < metric_count; ++metric) {
    std::vector<std::uint32_t> values;
    for (const auto& sample : samples) {
      if (sample.metric == metric) values.push_back(sample.milliseconds);
    }
    if (values.empty()) continue;
    std::sort(values.begin(), values.end());
    text += std::string(kMetricNames[metric]) + ": n=" + std::to_string(values.size()) +
            " p50=" + std::to_string(percentile(values, 50)) + "ms p95=" + std::to_string(percentile(values, 95)) +
            "ms\n";
  }
  text += texts::kTamselReportNote;
  return text;
}

Result<std::string, Failure> report(std::string_view database_path, std::string_view session, std::string_view output) {
  if (output.size() < kOutputSuffix.size() || !output.ends_with(kOutputSuffix)) {
    return unexpected(own(texts::kTamselOutputName));
  }
  auto samples = read_samples(database_path, session);
  if (!samples) return unexpected(std::move(samples.error()));
  if (auto written = write_new_file(output, csv(*samples)); !written) return unexpected(std::move(written.error()));
  return summary(*samples);
}

}  // namespace

int run_tamsel(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const auto argument = [&](int index) { return std::string_view(argv[index]); };
  // Standard output holds text until it is flushed: a report that could not be
  // written is a failure, not a silent success.
  if (argc == 2 && argument(1) == "--help") {
    out << texts::kTamselHelp << std::flush;
    return out ? 0 : 1;
  }
  const auto outcome =
      argc == 7 && argument(1) == "--database" && argument(3) == "--session" && argument(5) == "--output"
          ? report(argument(2), argument(4), argument(6))
          : unexpected(own(texts::kTamselUsage));
  if (!outcome) {
    err << "Error: " << outcome.error().description << '\n';
    return 1;
  }
  out << *outcome << std::flush;
  return out ? 0 : 1;
}

}  // namespace parlune::tools
