// The latency report on a real program database: the CSV it writes, a second
// run refused without touching the first report, the nearest-rank summary, and
// a live WAL database left byte for byte as it was.
#include "tools/tamsel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/tool_outcome.h"
#include "support/db_seed.h"
#include "support/file_bytes.h"
#include "support/temp_database.h"

namespace parlune::tools {
namespace {

class TamselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p1");
    test::seed_session(db, "s1", "p1");
  }
  void timed(const std::string& role, std::optional<std::uint32_t> stt, std::optional<std::uint32_t> ttft) {
    const auto id = test::seed_message(db, "s1", 0, role, "text");
    const auto value = [](std::optional<std::uint32_t> ms) { return ms ? std::to_string(*ms) : "NULL"; };
    db.exec("UPDATE messages SET stt_ms = " + value(stt) + ", ttft_ms = " + value(ttft) +
            " WHERE id = " + std::to_string(id));
  }
  Outcome run(const std::filesystem::path& output) { return run_on(db.path(), output); }
  Outcome run_on(const std::filesystem::path& file, const std::filesystem::path& output) {
    const std::string database = file.string(), out_path = output.string();
    const char* argv[] = {"tamsel", "--database", database.c_str(), "--session", "s1", "--output", out_path.c_str()};
    std::ostringstream out, err;
    const int code = run_tamsel(7, argv, out, err);
    return {code, out.str(), err.str()};
  }

  test::TempDatabase db;
  test::TempFolder folder;
};

TEST_F(TamselTest, WritesOneLinePerSampleInMessageOrderAndRefusesAnExistingReport) {
  timed("candidate", 120, 999);
  timed("assistant", 5, 40);
  timed("vision", std::nullopt, 70);
  timed("interviewer", std::nullopt, 50);
  const auto report = folder.path() / "s1.recorded.csv";
  const auto first = run(report);
  ASSERT_EQ(first.code, 0) << first.err;
  const std::string csv =
      "origin,message_id,metric,milliseconds\n"
      "recorded_session,1,stt_processing,120\n"
      "recorded_session,2,answer_trigger_to_first_token,40\n"
      "recorded_session,3,vision_to_first_token,70\n";
  EXPECT_EQ(test::read_file(report), csv);

  const auto second = run(report);
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "Error: " + report.string() + ": File exists\n");
  EXPECT_EQ(test::read_file(report), csv);
}

TEST_F(TamselTest, SummarisesWithNearestRankPercentiles) {
  // 1..20 in shuffled order: p50 is the 10th smallest, p95 the 19th.
  for (std::uint32_t ms : {7, 19, 3, 12, 20, 1, 15, 9, 5, 18, 2, 11, 14, 6, 17, 4, 10, 13, 8, 16}) {
    timed("candidate", ms * 10, std::nullopt);
  }
  timed("assistant", std::nullopt, 4294967295u);
  const auto result = run(folder.path() / "s1.recorded.csv");
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_TRUE(
      result.out.starts_with("stt_processing: n=20 p50=100ms p95=190ms\n"
                             "answer_trigger_to_first_token: n=1 p50=4294967295ms p95=4294967295ms\n"
                             "RECORDED_SESSION_ONLY."))
      << result.out;
}

TEST_F(TamselTest, LeavesALiveWalDatabaseAndItsLogUnchanged) {
  // The program's connection stays open, so the seeded rows sit in the log
  // unmerged, as they do while the desktop program runs.
  timed("candidate", 300, std::nullopt);
  timed("assistant", std::nullopt, 900);
  const auto wal = db.path().string() + "-wal";
  ASSERT_TRUE(std::filesystem::exists(wal));
  const auto database_before = test::read_file(db.path()), wal_before = test::read_file(wal);
  ASSERT_FALSE(wal_before.empty());

  const auto result = run(folder.path() / "live.recorded.csv");
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("stt_processing: n=1 p50=300ms p95=300ms\n")) << result.out;
  EXPECT_EQ(test::read_file(db.path()), database_before);
  EXPECT_EQ(test::read_file(wal), wal_before);
}

// The seeded file merged and copied: a WAL database that no program has open.
std::filesystem::path closed_copy(const test::TempDatabase& source, const std::filesystem::path& to) {
  source.exec("PRAGMA wal_checkpoint(TRUNCATE);");
  std::filesystem::copy_file(source.path(), to);
  return to;
}

TEST_F(TamselTest, RefusesViewsAndOversizedValuesAndLeavesNoFileBeside) {
  timed("candidate", 300, std::nullopt);
  const auto closed = closed_copy(db, folder.path() / "closed.db");
  const auto beside = [&] {
    return std::filesystem::exists(closed.string() + "-wal") || std::filesystem::exists(closed.string() + "-shm");
  };
  ASSERT_FALSE(beside());
  const auto read = run_on(closed, folder.path() / "closed.recorded.csv");
  ASSERT_EQ(read.code, 0) << read.err;
  EXPECT_FALSE(beside());

  struct Case {
    const char* name;
    std::string sql;
    std::string error;
  } cases[] = {
      {"a view that never ends",
       "ALTER TABLE messages RENAME TO kept; CREATE VIEW messages AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
       "SELECT i + 1 FROM n) SELECT i AS id, 's1' AS session_id, 'candidate' AS role, 1 AS stt_ms, NULL AS ttft_ms "
       "FROM n;",
       "Error: \"The database's sessions and messages are not tables.\"\n"},
      {"a value over the limit", "UPDATE messages SET stt_ms = printf('%.*c', 17000000, 'x');",
       "Error: SQLite error 18: string or blob too big\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    test::TempDatabase hostile;
    test::seed_profile(hostile, "p1");
    test::seed_session(hostile, "s1", "p1");
    test::seed_message(hostile, "s1", 0, "candidate", "text");
    hostile.exec(cases[i].sql);
    const auto file = closed_copy(hostile, folder.path() / ("hostile" + std::to_string(i) + ".db"));
    const auto refused = run_on(file, folder.path() / ("hostile" + std::to_string(i) + ".recorded.csv"));
    EXPECT_EQ(refused.code, 1) << cases[i].name;
    EXPECT_EQ(refused.err, cases[i].error) << cases[i].name;
  }
}

TEST_F(TamselTest, NeverReportsAWriteThatWasNotCommitted) {
  // A rollback-journal database that a write left mid-way, as a crash leaves
  // it: the changed pages are in the file, the journal beside it still holds
  // the committed ones.
  timed("candidate", 300, std::nullopt);
  const auto rollback = closed_copy(db, folder.path() / "rollback.db");
  const auto crashed = folder.path() / "crashed.db";
  {
    auto writer = db::Connection::open(rollback, db::Connection::Access::ReadWrite);
    ASSERT_TRUE(writer);
    // A cache too small for the transaction makes it write its pages before the commit.
    ASSERT_TRUE(writer->execute_batch(
        "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN; UPDATE messages SET stt_ms = 999; "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO settings (key, value) SELECT 'filler' || i, hex(zeroblob(2000)) FROM n;"));
    std::filesystem::copy_file(rollback, crashed);
    std::filesystem::copy_file(rollback.string() + "-journal", crashed.string() + "-journal");
    ASSERT_TRUE(writer->execute_batch("ROLLBACK;"));
  }
  const auto result = run_on(crashed, folder.path() / "crashed.recorded.csv");
  EXPECT_EQ(result.out.find("999ms"), std::string::npos) << result.out;
  EXPECT_EQ(result.code, 1) << result.out;
  EXPECT_EQ(result.err, "Error: SQLite error 776: attempt to write a readonly database\n");
}

TEST_F(TamselTest, FailsWhenItsReportCannotBeWritten) {
  timed("candidate", 300, std::nullopt);
  const std::string database = db.path().string(), report = (folder.path() / "s1.recorded.csv").string();
  const char* argv[] = {"tamsel", "--database", database.c_str(), "--session", "s1", "--output", report.c_str()};
  const char* help[] = {"tamsel", "--help"};
  // The stream holds what it is given until it is flushed, as the standard output does.
  std::ofstream full("/dev/full"), full_again("/dev/full");
  std::ostringstream err;
  EXPECT_EQ(run_tamsel(7, argv, full, err), 1);
  EXPECT_EQ(run_tamsel(2, help, full_again, err), 1);
}

}  // namespace
}  // namespace parlune::tools
