// The page query against the reference statement on a generated corpus, and
// its plan: sessions walked in order, never sorted in a temporary tree.
#include <gtest/gtest.h>

#include <random>

#include "db/productivity/history.h"
#include "db/productivity/session_notes.h"
#include "db/stored_json.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

// The reference statement, verbatim.
constexpr const char* kReference =
    "SELECT s.id,s.profile_id,s.title,s.save_transcript,s.started_at,s.ended_at,EXISTS(SELECT 1 FROM "
    "interrupted_sessions WHERE session_id=s.id),p.name,COALESCE(c.company_name,''),c.mode,(SELECT COUNT(*) FROM "
    "message_bookmarks b JOIN messages m ON m.id=b.message_id WHERE m.session_id=s.id) FROM sessions s JOIN profiles p "
    "ON p.id=s.profile_id LEFT JOIN session_context c ON c.session_id=s.id WHERE (?1='' OR instr(lower(s.title),"
    "lower(?1))>0 OR instr(lower(p.name),lower(?1))>0 OR instr(lower(COALESCE(c.company_name,'')),lower(?1))>0 OR "
    "EXISTS(SELECT 1 FROM messages m WHERE m.session_id=s.id AND instr(lower(m.content),lower(?1))>0)) AND (?2 IS "
    "NULL OR s.profile_id=?2) AND (?3 IS NULL OR c.company_id=?3) AND (?4 IS NULL OR c.mode=?4) AND (?5=0 OR "
    "EXISTS(SELECT 1 FROM message_bookmarks b JOIN messages m ON m.id=b.message_id WHERE m.session_id=s.id)) ORDER "
    "BY s.started_at DESC,s.id LIMIT 100 OFFSET ?6";

// An unset field is bound as NULL and bookmarked = false as 0, which turns the matching condition
// of the statement off. The mode is compared as stored JSON text, so its value carries the quotes,
// as in "\"meeting\"".
struct Filters {
  std::optional<std::string> profile;
  std::optional<std::string> company;
  std::optional<std::string> mode;
  bool bookmarked = false;
};

// Builds one corpus for the whole suite and reads it in two ways, through the reference statement
// and through search_history. Both results are reduced to lines of the same form, so that
// comparing two vectors checks the entries and their order together.
class HistorySearchReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    corpus = new test::TempDatabase();
    const auto& db = *corpus;
    db.exec("INSERT INTO companies VALUES ('acme', '{}', 1, 1), ('gone', '{}', 1, 1)");
    for (const char* p : {"p1", "p2", "p3"}) test::seed_profile(db, p);
    db.exec("UPDATE profiles SET name = 'Ana Écija' WHERE id = 'p2'");
    // The words differ in ASCII case, in accented case, in the characters % and _ and in bytes per
    // character, and one is empty. The count, 15, is repeated in the pick(15) calls and must
    // change with the list.
    const char* words[] = {"Deploy", "deploy", "DEPLOY", "\xC3\xA9tape",     "\xC3\x89TAPE",
                           "50%",    "a_b",    "ab",     "\xF0\x9F\x98\x80", "rapat",
                           "Rapat",  "kick",   "off",    "wawancara",        ""};
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 random(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int i = 0; i < 300; ++i) {
      // Starting at 1000 keeps every id at four digits, s1000 to s1299, so text order is also
      // creation order.
      const std::string id = "s" + std::to_string(1000 + i);
      const std::string profile = "p" + std::to_string(1 + pick(3));
      // Repeated start times exercise the tie order.
      test::seed_session(db, id, profile, 1000 + static_cast<std::int64_t>(pick(120)));
      db.exec("UPDATE sessions SET title = '" + std::string(words[pick(15)]) + " " + words[pick(15)] +
              "' WHERE id = '" + id + "'");
      // About a third of the sessions get no context row, which exercises the LEFT JOIN and the
      // empty company name.
      if (pick(3) != 0) {
        // The last mode is valid JSON but names no known mode.
        const char* modes[] = {"\"interview\"", "\"meeting\"", "\"sales\"", "\"bogus\""};
        const char* companies[] = {"acme", "gone"};
        const std::string company = companies[pick(2)];
        auto saved = save_session_context(db.repo(), id, modes[pick(4)], company,
                                          company == "acme" ? "Acme Corp" : "Gone Ltd", "{}");
        ASSERT_TRUE(saved);
      }
      // The bound is drawn again on each pass: turn 1 is written with a chance of 4 in 5, turn 2
      // then with 3 in 5, and turn 5 is never reached because pick(5) gives at most 4. Some
      // sessions therefore have no messages.
      for (std::uint32_t turn = 1; turn <= pick(5); ++turn) {
        const auto message = test::seed_message(db, id, turn, turn % 2 ? "interviewer" : "assistant",
                                                std::string(words[pick(15)]) + " x " + words[pick(15)]);
        if (pick(10) == 0) {
          ASSERT_TRUE(set_message_bookmark(db.repo(), id, message, true));
        }
        // Only odd turns are spoken by the interviewer, and only those are corrected.
        if (turn % 2 && pick(10) == 0) {
          ASSERT_TRUE(correct_transcript(db.repo(), id, message, "koreksi Deploy"));
        }
      }
    }
    // Written behind the repository's back, and a company deleted afterwards.
    db.exec("UPDATE messages SET content = content || ' ditulis langsung' WHERE id % 17 = 0");
    // The filter on "gone" thus asks for a company that no longer exists, and both sides must
    // still agree on the answer.
    db.exec("DELETE FROM companies WHERE id = 'gone'");
  }
  static void TearDownTestSuite() { delete corpus; }

  std::vector<std::string> reference(const std::string& term, const Filters& f, std::uint32_t offset) {
    auto c = corpus->side_connection();
    // The arguments after the row reader fill ?1 to ?6 in order. The term is bound just as given,
    // without trimming, so the terms used here have no outer spaces.
    auto rows = c.query_all(
        kReference,
        [](Row& row) {
          // Columns 0, 7, 8 and 10 are the session id, profile name, company name and bookmark
          // count; searched() must join the same four in the same order.
          return row.text(0) + "|" + row.text(7) + "|" + row.text(8) + "|" + std::to_string(row.int64(10));
        },
        term, f.profile, f.company, f.mode, f.bookmarked, offset);
    // EXPECT is used because an ASSERT can't return from a function that has a result.
    EXPECT_TRUE(rows);
    return *rows;
  }
  std::vector<std::string> searched(const std::string& term, const Filters& f, std::uint32_t offset) {
    auto found = search_history(corpus->repo(), term, f.profile, f.company, f.mode, f.bookmarked, offset);
    EXPECT_TRUE(found);
    std::vector<std::string> rows;
    for (const auto& e : *found) {
      rows.push_back(e.session.id + "|" + e.profileName + "|" + e.companyName + "|" + std::to_string(e.bookmarkCount));
    }
    return rows;
  }

  // Shared by the tests of the suite, so a test must leave its rows as they are. It is created in
  // SetUpTestSuite and deleted in TearDownTestSuite.
  static test::TempDatabase* corpus;
};
test::TempDatabase* HistorySearchReference::corpus = nullptr;

TEST_F(HistorySearchReference, EveryTermFilterAndOffsetGivesTheReferenceEntries) {
  // The terms range from none through one, two and three characters to 400. "deploy ditulis" can
  // match a message that ended in "Deploy" before the direct UPDATE appended its text, "x rapat"
  // spans the separator between two words, and % and _ must match only themselves. The last one
  // shares words with the corpus but has no match as a whole.
  const std::string terms[] = {"",
                               "d",
                               "de",
                               "dep",
                               "deploy ditulis",
                               "\xC3\xA9",
                               "\xC3\x89",
                               "%",
                               "_",
                               "\xF0\x9F\x98\x80",
                               "acme",
                               "\xC3\xA9tape",
                               "x rapat",
                               std::string(400, 'z'),
                               "rapat x kick off nowhere"};
  // First no filter, then each one alone, with the company filter tried for a kept and a deleted
  // company, and at last all four together.
  const Filters filters[] = {{},
                             {"p2", {}, {}, false},
                             {{}, "acme", {}, false},
                             {{}, "gone", {}, false},
                             {{}, {}, "\"meeting\"", false},
                             {{}, {}, {}, true},
                             {"p1", "acme", "\"interview\"", true}};
  for (const auto& term : terms) {
    for (const auto& f : filters) {
      // With no term and no filter, 300 sessions give pages of 100, 100 and 50 rows. For narrower
      // searches the later offsets can lie past the end, where both sides must return nothing.
      for (std::uint32_t offset : {0u, 100u, 250u}) {
        EXPECT_EQ(searched(term, f, offset), reference(term, f, offset)) << term << " offset " << offset;
      }
    }
  }
  // Not vacuous: the corpus has hits across more than one page.
  EXPECT_EQ(reference("", {}, 0).size(), 100u);
  // Lowercase é has to be found in its own right, since lower() in the statement folds ASCII
  // letters only and leaves É as it is.
  EXPECT_FALSE(reference("\xC3\xA9", {}, 0).empty());
}

TEST_F(HistorySearchReference, ThePageWalksSessionsInOrderWithoutSorting) {
  auto c = corpus->side_connection();
  // Column 3 of EXPLAIN QUERY PLAN holds the readable step. The plan is that of kReference itself,
  // with an empty term and the filters off.
  auto plan = c.query_all(
      std::string("EXPLAIN QUERY PLAN ") + kReference, [](Row& row) { return row.text(3); }, "", std::nullopt,
      std::nullopt, std::nullopt, false, 0);
  ASSERT_TRUE(plan);
  std::string all;
  for (const auto& line : *plan) all += line + "\n";
  // SQLite names this step when it has to collect and sort the rows before the LIMIT. Walking
  // idx_sessions_recent gives them in order, so the query can stop once the page is full.
  EXPECT_EQ(all.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << all;
  EXPECT_NE(all.find("idx_sessions_recent"), std::string::npos) << all;
}

}  // namespace
}  // namespace parlune::db
