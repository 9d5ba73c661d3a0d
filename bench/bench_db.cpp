// Database throughput on a real file: storing one message through DbRepo (the
// blocking pool, the lock and the flag read included), and one page of the
// history search over 10,000 sessions with 200,000 messages in English and
// Indonesian, each case beside the same statement on a copy of the file
// without idx_sessions_recent, and the cases that match nothing beside a bare
// scan of every message's text; and the start's opening of that file with its
// quick check, beside the opening without the check.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/data_opening.h"
#include "db/productivity/history.h"
#include "db/repo.h"
#include "db/sessions.h"
#include "db/sqlite/transaction.h"

namespace {

using namespace parlune;

// Session s belongs to profile s % 10, so each profile owns 1,000 sessions. Changing these counts
// also changes what the search cases below match.
constexpr int kProfiles = 10;
constexpr int kSessions = 10'000;
constexpr int kMessagesPerSession = 20;
// The seed marks one message in every kSessions / kBookmarks = 200th session, starting at session
// 17, which gives exactly 50. The division must come out even and stay above 17, or the number of
// bookmarks no longer equals this constant.
constexpr int kBookmarks = 50;

// Transcript lines of both languages, some with letters outside ASCII; the
// session's number picks the rotation, so every word stands in many sessions.
constexpr const char* kLines[] = {
    "Could you describe the project you led and the team around you?",
    "Ceritakan pengalaman Anda memimpin proyek dan tim di kantor sebelumnya.",
    "We moved the billing service to a new queue and cut latency by half.",
    "Kami memindahkan layanan pembayaran ke antrean baru, latensinya turun separuh.",
    "What would you do differently — and why?",
    "Apa yang akan Anda lakukan secara berbeda, dan mengapa?",
    "I worked with the café team in São Paulo on the naïve caching layer.",
    "Saya bekerja dengan tim data untuk laporan kuartalan perusahaan.",
    "Tell me about a conflict in the team and how it ended.",
    "Bagaimana Anda menangani tenggat yang mundur? 🙂",
};
// Owns a temporary folder with two database files that hold the same seeded rows, and one
// repository on each. A failure while building it throws, so no benchmark runs on a half-filled
// file.
struct BenchDatabase {
  std::filesystem::path folder;
  std::unique_ptr<db::DbRepo> repo;
  std::unique_ptr<db::DbRepo> plain;  // the same rows, no idx_sessions_recent

  BenchDatabase() {
    // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern has to
    // be a writable string and is read back as the folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "parlune-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    auto opened = db::open_database(folder / "mirtoai.db");
    if (!opened) throw std::runtime_error(opened.error().message);
    repo = std::make_unique<db::DbRepo>(std::move(*opened));
    seed();
  }
  ~BenchDatabase() {
    // Both repositories go before the folder, so that neither still exists when its file is
    // deleted.
    plain.reset();
    repo.reset();
    std::filesystem::remove_all(folder);
  }

  // Fills the file through one transaction, so SQLite commits once instead of once per row, and a
  // failed insert returns its error instead of leaving a partial data set to be measured.
  void seed() {
    auto seeded = repo->run([](db::Connection& c) {
      return db::in_transaction(c, [](db::Connection& t) -> Result<void, db::DbError> {
        auto done = t.execute_batch("INSERT INTO companies VALUES ('acme', '{}', 1, 1), ('mitra', '{}', 1, 1)");
        if (!done) return tl::unexpected(done.error());
        for (int p = 0; p < kProfiles; ++p) {
          auto added = t.execute(
              "INSERT INTO profiles (id, name, job_title, created_at, updated_at) "
              "VALUES (?1, ?2, 'Engineer', 1, 1)",
              "profile-" + std::to_string(p), "Kandidat " + std::to_string(p));
          if (!added) return tl::unexpected(added.error());
        }
        // A session starts 60,000 after the one before it, so a higher number is a newer session
        // and session-9999 is the newest.
        for (int s = 0; s < kSessions; ++s) {
          const std::string session = "session-" + std::to_string(s);
          auto created = t.execute(
              "INSERT INTO sessions (id, profile_id, title, started_at, ended_at) "
              "VALUES (?1, ?2, ?3, ?4, ?4 + 3600000)",
              session, "profile-" + std::to_string(s % kProfiles),
              (s % 2 ? "Wawancara " : "Interview ") + std::to_string(s), static_cast<std::int64_t>(s) * 60'000);
          if (!created) return tl::unexpected(created.error());
          // Every tenth session is Acme's, 1,000 in all. Since s % kProfiles uses the same step,
          // they all belong to profile-0, and a case that combined this company with another
          // profile would find nothing.
          const bool acme = s % 10 == 0;
          auto context = t.execute(
              "INSERT INTO session_context (session_id, mode, company_id, company_name, assistant_json) "
              "VALUES (?1, ?2, ?3, ?4, '{}')",
              session, s % 3 ? "\"interview\"" : "\"meeting\"", acme ? "acme" : "mitra", acme ? "Acme" : "Mitra");
          if (!context) return tl::unexpected(context.error());
          for (int m = 0; m < kMessagesPerSession; ++m) {
            std::string content = kLines[(s + m) % std::size(kLines)];
            // Sessions 0, 100, 200 and so on get the rare word in one message each: 100 of 10,000
            // sessions, the 1% of the search case below.
            if (s % 100 == 0 && m == 7) content += " We ran it on kubernetes.";
            // Two messages share a turn. The roles repeat every four messages: interviewer,
            // assistant, candidate, assistant.
            auto inserted = t.execute(
                "INSERT INTO messages (session_id, turn_seq, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                session, m / 2, m % 2 ? "assistant" : (m % 4 ? "candidate" : "interviewer"), content,
                static_cast<std::int64_t>(s) * 60'000 + m);
            if (!inserted) return tl::unexpected(inserted.error());
            if (m == 3 && s % (kSessions / kBookmarks) == 17) {
              // last_insert_rowid is the id of the message just stored, so it has to be read
              // before anything else is inserted on this connection.
              auto marked = t.execute("INSERT INTO message_bookmarks VALUES (?1)", t.last_insert_rowid());
              if (!marked) return tl::unexpected(marked.error());
            }
          }
        }
        return {};
      });
    });
    if (!seeded) throw std::runtime_error(display(seeded.error()));
    // The same rows without the page index, for the side-by-side figures.
    auto copied = repo->run([path = folder / "plain.db"](db::Connection& c) {
      // VACUUM cannot run inside a transaction, so the copy is made in a call of its own after the
      // seed has committed. The map drops the returned number and leaves only success or error.
      return c.execute("VACUUM INTO ?1", path.string()).map([](int) {});
    });
    if (!copied) throw std::runtime_error(display(copied.error()));
    auto plain_connection = db::Connection::open(folder / "plain.db", db::Connection::Access::ReadWrite);
    if (!plain_connection) throw std::runtime_error(display(plain_connection.error()));
    // Without IF EXISTS the statement fails when the index is missing, so renaming it in the
    // schema stops the run here instead of comparing two files that both have it.
    if (auto dropped = plain_connection->execute_batch("DROP INDEX idx_sessions_recent"); !dropped) {
      throw std::runtime_error(display(dropped.error()));
    }
    plain = std::make_unique<db::DbRepo>(std::move(*plain_connection));
  }
};

// Built on the first call and shared by all the benchmarks here. They call it before their timed
// loops, which keeps the long seeding out of the figures. Rows added by BM_InsertMessage stay in
// the file for whatever runs later.
BenchDatabase& database() {
  static BenchDatabase instance;
  return instance;
}

// The turn counter starts at 0 whenever the library calls this function again, so turn numbers
// repeat within session-0. The seed already stores two messages per turn.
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
// The work is done on the blocking pool, so the calling thread's CPU time would miss most of it;
// wall-clock time counts the whole wait.
BENCHMARK(BM_InsertMessage)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct SearchCase {
  const char* label;
  const char* text;
  std::optional<std::string> profile;
  std::optional<std::string> company;
  bool bookmarked = false;
  std::uint32_t offset = 0;
  // Set by hand to request the bare scan, so it must agree with the seeded text: neither "quokka"
  // nor a percent sign occurs in any line. The percent case also tells a literal search from a
  // LIKE wildcard, which would match everything.
  bool matches_nothing = false;
};

const SearchCase kCases[] = {
    {"newest", "", std::nullopt, std::nullopt},
    {"one profile", "", "profile-3", std::nullopt},
    {"word in every session", "tim", std::nullopt, std::nullopt},
    {"word in 1%", "kubernetes", std::nullopt, std::nullopt},
    {"word nowhere", "quokka", std::nullopt, std::nullopt, false, 0, true},
    {"percent nowhere", "%", std::nullopt, std::nullopt, false, 0, true},
    {"bookmarked only", "", std::nullopt, std::nullopt, true},
    {"company filter", "", std::nullopt, "acme"},
    {"offset 5000", "", std::nullopt, std::nullopt, false, 5000},
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// so 1, 2, 3, 4 gives 3; with no samples it returns 0.
double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0 : samples[samples.size() / 2];
}

double timed_ms(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One page of at most 100 entries. The benchmark's time is the program's own
// query; the counters give its median, the median of the same statement
// without the index and their ratio, and for the cases that match nothing the
// median of a bare scan of every message and the ratio to it.
void BM_SearchHistoryPage(benchmark::State& state) {
  auto& db = database();
  const SearchCase& query = kCases[state.range(0)];
  // Both files go through this same call, so the two timings differ by the database and not by the
  // query. An error throws, since a failed search would otherwise count as a fast one.
  const auto page = [&](const db::DbRepo& repo) {
    auto found = db::search_history(repo, query.text, query.profile, query.company, std::nullopt, query.bookmarked,
                                    query.offset);
    if (!found) throw std::runtime_error(display(found.error()));
    return found->size();
  };
  std::size_t entries = 0;
  std::vector<double> indexed;
  // The library reports a mean, so each run is also timed by hand to give a median, which a single
  // slow run hardly moves.
  for (auto _ : state) indexed.push_back(timed_ms([&] { entries = page(*db.repo); }));
  std::vector<double> plain;
  // Runs as often as the indexed side, but at least 5 and at most 50 times: 3 iterations give 5
  // runs here, 400 give 50. It stands outside the timed loop, so it adds nothing to the reported
  // time.
  for (std::size_t i = 0; i < std::max<std::size_t>(indexed.size(), 5) && i < 50; ++i) {
    plain.push_back(timed_ms([&] { page(*db.plain); }));
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["median_ms"] = median_ms(indexed);
  state.counters["no_index_ms"] = median_ms(plain);
  // Below 1 the index helps: 2 ms against 8 ms gives 0.25.
  state.counters["ratio"] = median_ms(indexed) / median_ms(plain);
  if (query.matches_nothing) {
    std::vector<double> bare;
    for (int i = 0; i < 5; ++i) {
      bare.push_back(timed_ms([&] {
        auto counted = db.repo->run([text = std::string(query.text)](db::Connection& c) {
          // Only the content is lowered, so the text of such a case must already be in lower case.
          // instr takes the percent sign literally.
          return c.query_integer("SELECT count(*) FROM messages WHERE instr(lower(content), ?1)", text);
        });
        if (!counted) throw std::runtime_error(display(counted.error()));
      }));
    }
    state.counters["bare_scan_ms"] = median_ms(bare);
    state.counters["scan_ratio"] = median_ms(indexed) / median_ms(bare);
  }
  state.SetLabel(query.label);
}
// DenseRange includes both ends, hence the minus one. A case added to kCases is picked up without
// a change here.
BENCHMARK(BM_SearchHistoryPage)
    ->DenseRange(0, static_cast<int>(std::size(kCases)) - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The start's open of the 200,000-message file: the check reads every page
// once, and it stops at its time limit on a file too large for it.
void BM_StartOpen(benchmark::State& state) {
  auto& db = database();
  std::vector<double> checked;
  for (auto _ : state) {
    // The opened result is destroyed inside the timed function, so closing counts as well, as it
    // does in the unchecked opening below.
    checked.push_back(timed_ms([&] {
      auto opened = db::open_data_folder(db.folder);
      // An opening that turned saving off is rejected too, since its time would not be that of a
      // normal start.
      if (!opened || opened->state.savingOff) throw std::runtime_error("the start did not open the file for saving");
    }));
  }
  std::vector<double> unchecked;
  for (std::size_t i = 0; i < std::max<std::size_t>(checked.size(), 5) && i < 20; ++i) {
    unchecked.push_back(timed_ms([&] {
      if (!db::open_database(db.folder / "mirtoai.db")) throw std::runtime_error("open failed");
    }));
  }
  state.counters["file_mib"] =
      static_cast<double>(std::filesystem::file_size(db.folder / "mirtoai.db")) / (1024.0 * 1024.0);
  state.counters["median_ms"] = median_ms(checked);
  state.counters["no_check_ms"] = median_ms(unchecked);
  // A difference of two medians, not a direct measurement, so noise can push a very short check
  // towards zero or below.
  state.counters["check_ms"] = median_ms(checked) - median_ms(unchecked);
}
BENCHMARK(BM_StartOpen)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
