// The latency report as a user runs it, a new process each time, beside the
// sqlite3 CLI reading the same rows into a CSV file: a database of the
// program's schema holding 200,000 messages, (a) all in one session, every one
// timed, and (b) a session of 200 among them; and (c) the start alone, its
// help text beside the sqlite3 CLI's version. Medians side by side.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "db/repo.h"
#include "db/sqlite/connection.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace parlune;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 200000;
constexpr int kSmallSession = 200;

double median_ms(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

// Runs the program with its standard output in `output`; the time to its end.
double run_ms(const std::vector<std::string>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return elapsed;
}

// "big" holds every message but the last 200, which belong to "small";
// "small"'s rows are spread among the others, as a real history has them.
struct Database {
  test::TempDir folder;
  std::filesystem::path path = folder.path() / "mirtoai.db";

  explicit Database(bool one_session) {
    auto repo = db::open_database(path);
    if (!repo) std::abort();
    auto connection = db::Connection::open(path, db::Connection::Access::ReadWrite);
    if (!connection) std::abort();
    auto& c = *connection;
    const auto ok = [](const auto& done) {
      if (!done) std::abort();
    };
    ok(c.execute_batch(
        "BEGIN; INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES ('p', 'P', 'J', 1, 1);"));
    for (const char* id : {"big", "small"}) {
      ok(c.execute("INSERT INTO sessions (id, profile_id, title, started_at) VALUES (?1, 'p', 't', 1)", id));
    }
    const char* roles[] = {"candidate", "interviewer", "assistant", "vision"};
    for (int i = 0; i < kMessages; ++i) {
      const bool small = !one_session && i % (kMessages / kSmallSession) == 0;
      ok(
          c.execute("INSERT INTO messages (session_id, turn_seq, role, content, stt_ms, ttft_ms, created_at) "
                    "VALUES (?1, ?2, ?3, 'text of the turn', ?4, ?5, 1)",
                    small ? "small" : "big", i, roles[i % 4], 100 + i % 900, 200 + i % 1700));
    }
    ok(c.execute_batch("COMMIT; PRAGMA wal_checkpoint(TRUNCATE);"));
  }
};

void compare(benchmark::State& state, const Database& database, const std::string& session) {
  const auto folder = database.folder.path();
  std::vector<double> report, baseline;
  int run = 0;
  for (auto _ : state) {
    const auto csv = (folder / ("run" + std::to_string(run++) + ".recorded.csv")).string();
    report.push_back(run_ms(
        {PARLUNE_TAMSEL, "--database", database.path.string(), "--session", session, "--output", csv}, "/dev/null"));
    baseline.push_back(
        run_ms({"sqlite3", "-readonly", "-csv", database.path.string(),
                "SELECT id, role, stt_ms, ttft_ms FROM messages WHERE session_id = '" + session + "' ORDER BY id"},
               (folder / "baseline.csv").string()));
  }
  state.counters["tamsel_p50_ms"] = median_ms(report);
  state.counters["sqlite3_p50_ms"] = median_ms(baseline);
  state.counters["vs_sqlite3"] = median_ms(report) / median_ms(baseline);
}

void BM_OneSessionOf200000(benchmark::State& state) {
  static const Database database(true);
  compare(state, database, "big");  // goal: vs_sqlite3 at most 1.2
}
BENCHMARK(BM_OneSessionOf200000)->Iterations(21)->Unit(benchmark::kMillisecond);

void BM_SessionOf200Among200000(benchmark::State& state) {
  static const Database database(false);
  compare(state, database, "small");  // goal: vs_sqlite3 at most 1.5 (start-up)
}
BENCHMARK(BM_SessionOf200Among200000)->Iterations(41)->Unit(benchmark::kMillisecond);

void BM_HelpAlone(benchmark::State& state) {
  std::vector<double> help, version;
  for (auto _ : state) {
    help.push_back(run_ms({PARLUNE_TAMSEL, "--help"}, "/dev/null"));
    version.push_back(run_ms({"sqlite3", "-version"}, "/dev/null"));
  }
  state.counters["tamsel_p50_ms"] = median_ms(help);
  state.counters["sqlite3_p50_ms"] = median_ms(version);
  state.counters["vs_sqlite3"] = median_ms(help) / median_ms(version);
}
BENCHMARK(BM_HelpAlone)->Iterations(41)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
