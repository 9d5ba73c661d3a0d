// Database throughput on a real file: storing one message through DbRepo (the
// blocking pool, the lock and the flag read included), and one page of the
// history search over 10,000 sessions with 200,000 messages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/productivity/history.h"
#include "db/repo.h"
#include "db/sessions.h"
#include "db/sqlite/transaction.h"

namespace {

using namespace parlune;

constexpr int kProfiles = 10;
constexpr int kSessions = 10'000;
constexpr int kMessagesPerSession = 20;

struct BenchDatabase {
  std::filesystem::path folder;
  std::unique_ptr<db::DbRepo> repo;

  BenchDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parlune-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    auto opened = db::open_database(folder / "mirtoai.db");
    if (!opened) throw std::runtime_error(opened.error().message);
    repo = std::make_unique<db::DbRepo>(std::move(*opened));
    seed();
  }
  ~BenchDatabase() {
    repo.reset();
    std::filesystem::remove_all(folder);
  }

  void seed() {
    auto seeded = repo->run([](db::Connection& c) {
      return db::in_transaction(c, [](db::Connection& t) -> Result<void, db::DbError> {
        for (int p = 0; p < kProfiles; ++p) {
          auto done = t.execute("INSERT INTO profiles (id, name, job_title, created_at, updated_at) "
                                "VALUES (?1, ?2, 'Engineer', 1, 1)",
                                "profile-" + std::to_string(p), "Candidate " + std::to_string(p));
          if (!done) return tl::unexpected(done.error());
        }
        for (int s = 0; s < kSessions; ++s) {
          const std::string session = "session-" + std::to_string(s);
          auto created = t.execute("INSERT INTO sessions (id, profile_id, title, started_at, ended_at) "
                                   "VALUES (?1, ?2, ?3, ?4, ?4 + 3600000)",
                                   session, "profile-" + std::to_string(s % kProfiles),
                                   "Interview " + std::to_string(s), static_cast<std::int64_t>(s) * 60'000);
          if (!created) return tl::unexpected(created.error());
          for (int m = 0; m < kMessagesPerSession; ++m) {
            auto inserted = t.execute(
                "INSERT INTO messages (session_id, turn_seq, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                session, m / 2, m % 2 ? "assistant" : "interviewer",
                "Could you describe the project number " + std::to_string(m) + " and the team you led there?",
                static_cast<std::int64_t>(s) * 60'000 + m);
            if (!inserted) return tl::unexpected(inserted.error());
          }
        }
        return {};
      });
    });
    if (!seeded) throw std::runtime_error(display(seeded.error()));
  }
};

BenchDatabase& database() {
  static BenchDatabase instance;
  return instance;
}

void BM_InsertMessage(benchmark::State& state) {
  auto& db = database();
  std::uint32_t turn = 0;
  for (auto _ : state) {
    auto id = db::insert_message(*db.repo, db::NewMessage{.session_id = "session-0",
                                                          .turn_seq = turn++,
                                                          .role = "interviewer",
                                                          .content = "Tell me about a hard bug you fixed.",
                                                          .provider = "openAi",
                                                          .model = "whisper-1",
                                                          .stt_ms = 420,
                                                          .ttft_ms = std::nullopt,
                                                          .total_ms = std::nullopt,
                                                          .created_at = 1});
    if (!id) state.SkipWithError(display(id.error()).c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertMessage)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One page of 100 entries: the newest sessions (empty text), a profile's
// sessions, a word found in every session's messages, and a word found nowhere
// (every message of every session is read).
void BM_SearchHistoryPage(benchmark::State& state) {
  auto& db = database();
  struct Query {
    const char* text;
    std::optional<std::string> profile;
  };
  static const Query queries[] = {
      {"", std::nullopt}, {"", "profile-3"}, {"team", std::nullopt}, {"kubernetes", std::nullopt}};
  const Query& query = queries[state.range(0)];
  std::size_t entries = 0;
  for (auto _ : state) {
    auto page = db::search_history(*db.repo, query.text, query.profile, std::nullopt, std::nullopt, false, 0);
    if (!page) {
      state.SkipWithError(display(page.error()).c_str());
      break;
    }
    entries = page->size();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetLabel(std::string(query.text).empty() ? (query.profile ? "one profile" : "newest") : query.text);
}
BENCHMARK(BM_SearchHistoryPage)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
