/*
 * Checks how profiles are saved, listed, deleted and decoded from JSON. Each database test owns
 * its temporary database, and make_profile supplies complete records that differ only in id, name
 * and times. The deletion test is the widest: it gives two profiles the same set of dependent rows
 * and compares row counts in every table before and after one of them is removed.
 */
#include "db/profiles.h"

#include <map>

#include <gtest/gtest.h>

#include "records/codec.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using profile::Profile;
using test::TempDatabase;

// The record test searches the JSON for the exact text of the notes value, so changing "Notes"
// here means changing it there as well.
Profile make_profile(std::string id, std::int64_t created_at, std::int64_t updated_at, std::string name = "Ana") {
  return Profile{std::move(id), std::move(name), "Engineer", "CV",     "Digest",   "JD",      "Notes",
                 "Be brief",    "Indonesian",    "English",  "Python", created_at, updated_at};
}

TEST(Profiles, ASecondSaveReplacesEverythingButTheFirstCreationTime) {
  TempDatabase db;
  ASSERT_TRUE(save_profile(db.repo(), make_profile("a", 100, 100)));
  Profile changed = make_profile("a", 999, 200, "Ana Maria");
  // An empty string has to overwrite the old text and must not be taken as "no change".
  changed.notes = "";
  changed.codingLanguage = "Rust";
  ASSERT_TRUE(save_profile(db.repo(), changed));

  Profile expected = changed;
  // The creation time of 999 sent with the second save is dropped in favour of the first one.
  expected.createdAt = 100;
  EXPECT_EQ(*get_profile(db.repo(), "a"), expected);
  EXPECT_EQ(*get_profile(db.repo(), "b"), std::nullopt);
}

TEST(Profiles, AReplacementAlwaysMovesTheRevisionForward) {
  TempDatabase db;
  ASSERT_TRUE(save_profile(db.repo(), make_profile("a", 1, 500)));
  // The stored time is the larger of the time sent and the previous one plus 1. From 500, sending
  // 500 gives 501, sending 300 gives 502, and sending 900 gives 900. Two saves in a row therefore
  // never share a revision.
  for (const auto& [sent, stored] : {std::pair{500, 501}, {300, 502}, {900, 900}}) {
    ASSERT_TRUE(save_profile(db.repo(), make_profile("a", 1, sent)));
    EXPECT_EQ(get_profile(db.repo(), "a")->value().updatedAt, stored) << sent;
  }
}

TEST(Profiles, ListIsNewestSaveFirst) {
  TempDatabase db;
  EXPECT_TRUE(list_profiles(db.repo())->empty());
  // Both creation times are equal, so only the update time can decide the order.
  ASSERT_TRUE(save_profile(db.repo(), make_profile("a", 1, 10)));
  ASSERT_TRUE(save_profile(db.repo(), make_profile("b", 1, 20)));
  auto listed = *list_profiles(db.repo());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, "b");
  EXPECT_EQ(listed[1].id, "a");
}

TEST(Profiles, DeletingAProfileLeavesNoRowThatRefersToIt) {
  TempDatabase db;
  ASSERT_TRUE(save_profile(db.repo(), make_profile("gone", 1, 1)));
  ASSERT_TRUE(save_profile(db.repo(), make_profile("kept", 1, 1)));
  // Row ids end in the owner's name, so the two sets do not collide.
  for (const char* owner : {"gone", "kept"}) {
    const std::string p = owner;
    test::seed_session(db, "s-" + p, p);
    // Kept as text because the bookmark row at the end of the SQL refers to the message by this
    // number.
    const auto message = std::to_string(test::seed_message(db, "s-" + p, 1, "candidate", "x"));
    db.exec("INSERT INTO teleprompter_scripts (id, profile_id, title, content, created_at, updated_at) VALUES ('t-" +
            p + "', '" + p +
            "', 'T', 'x', 1, 1);"
            "INSERT INTO interview_plans (id, profile_id, payload, created_at, updated_at) VALUES ('plan-" +
            p + "', '" + p +
            "', '{}', 1, 1);"
            "INSERT INTO interview_reminders VALUES ('plan-" +
            p +
            "', 15, 1, NULL);"
            "INSERT INTO job_analyses VALUES ('local', 'plan-" +
            p + "', '" + p +
            "', '{}');"
            "INSERT INTO knowledge_documents VALUES ('k-" +
            p + "', '" + p +
            "', 'K', '\"sop\"', 'x', 1);"
            "INSERT INTO session_presets VALUES ('preset-" +
            p + "', '" + p +
            "', '{}');"
            "INSERT INTO profile_reviews (id, session_id, profile_id, payload) VALUES ('r-" +
            p + "', 's-" + p + "', '" + p +
            "', '{}');"
            "INSERT INTO practice_runs VALUES ('run-" +
            p + "', '" + p + "', 'plan-" + p +
            "', 1, '{}');"
            "INSERT INTO practice_questions_local VALUES ('q-" +
            p + "', '" + p +
            "', 'en', 'Why?');"
            "INSERT INTO message_bookmarks VALUES (" +
            message + ");");
  }
  // Both profiles own the same rows, so every table must lose exactly half of them.
  auto c = db.side_connection();
  // The names come from the schema, so a new table is counted without a change here. It proves
  // something only if the loop above gives it a row for each profile, since an empty table passes
  // as 0 * 2 == 0. A table with rows that belong to neither profile would break the halving check.
  auto tables = *c.query_all("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                             [](Row& row) { return row.text(0); });
  std::map<std::string, std::int64_t> before;
  for (const auto& table : tables) before[table] = db.scalar("SELECT COUNT(*) FROM " + table);

  ASSERT_TRUE(delete_profile(db.repo(), "gone"));
  // Deleting an unknown id succeeds. The counts are taken after both calls, so they also show that
  // this one removed nothing.
  ASSERT_TRUE(delete_profile(db.repo(), "never-there"));
  for (const auto& table : tables) EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + table) * 2, before[table]) << table;
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM profiles WHERE id = 'kept'"), 1);
}

TEST(Profiles, TheRecordNeedsEveryKeyAndIgnoresUnknownOnes) {
  const std::string full = records::to_json_text(make_profile("a", 1, 2));
  // Cuts off the closing brace and adds one more key before closing the object again.
  EXPECT_TRUE(records::from_json_text<Profile>(full.substr(0, full.size() - 1) + ",\"extra\":true}"));

  std::string without_notes = full;
  // The comma goes with the key, so the text stays valid JSON and the refusal is about the missing
  // field.
  without_notes.erase(without_notes.find("\"notes\":\"Notes\","), std::string("\"notes\":\"Notes\",").size());
  auto refused = records::from_json_text<Profile>(without_notes);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("missing field `notes`"), std::string::npos) << refused.error().message;

  // An array is measured by its length: two elements are refused because the record has 13 fields.
  auto short_array = records::from_json_text<Profile>(R"(["a","Ana"])");
  ASSERT_FALSE(short_array);
  EXPECT_NE(short_array.error().message.find("struct Profile with 13 elements"), std::string::npos);
}

}  // namespace
}  // namespace parlune::db
