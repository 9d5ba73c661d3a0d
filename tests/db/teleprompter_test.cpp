/*
 * Exercises saving, listing, selecting and deleting scripts against a temporary database that the
 * fixture seeds with two profiles, p and q. Each test changes rows through the repository
 * functions and then reads them back through the list, so it checks what was stored as well as
 * what was returned. The second profile is there to show that a script can be changed, selected or
 * deleted only under the profile that holds it.
 */
#include "db/teleprompter.h"

#include <gtest/gtest.h>

#include "db/db_texts.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using teleprompter::TeleprompterScript;

// Only the id, the profile, the update time and the flag vary; the content is "Hello" and the
// creation time 100, which the tests below rely on.
TeleprompterScript script(std::string id, std::string profile, std::int64_t updated_at, bool selected = false) {
  return TeleprompterScript{std::move(id), std::move(profile), "Intro", "Engineer", "Acme", "Vacancy",
                            "Hello",       selected,           100,     updated_at};
}

class TeleprompterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
  }
  // Collects every selected id instead of stopping at the first, so a profile with two selected
  // scripts would fail the comparison.
  std::vector<std::string> selected_ids(const std::string& profile) {
    std::vector<std::string> ids;
    const auto scripts = *list_teleprompter_scripts(db.repo(), profile);
    for (const auto& s : scripts) {
      if (s.selected) ids.push_back(s.id);
    }
    return ids;
  }
  test::TempDatabase db;
};

TEST_F(TeleprompterTest, SaveInsertsUnselectedAndUpdatesOnlyTheTexts) {
  ASSERT_TRUE(save_teleprompter_script(db.repo(), script("a", "p", 100, true)));
  EXPECT_TRUE(selected_ids("p").empty());  // the record's flag is not written

  ASSERT_TRUE(select_teleprompter_script(db.repo(), "p", "a"));
  // The edited record differs from the stored row in its flag, title and both times. After the
  // save, the title and the update time 300 are the new ones, while the creation time stays 100
  // and the row stays selected.
  TeleprompterScript edited = script("a", "p", 300, false);
  edited.title = "Intro 2";
  edited.createdAt = 999;
  ASSERT_TRUE(save_teleprompter_script(db.repo(), edited));

  auto listed = *list_teleprompter_scripts(db.repo(), "p");
  ASSERT_EQ(listed.size(), 1u);
  TeleprompterScript expected = edited;
  expected.createdAt = 100;
  expected.selected = true;  // a save keeps the selection
  EXPECT_EQ(listed[0], expected);
}

TEST_F(TeleprompterTest, AScriptNeverMovesToAnotherProfile) {
  ASSERT_TRUE(save_teleprompter_script(db.repo(), script("a", "p", 100)));
  // The id exists under p, so saving it for q is refused, and neither the text in p nor the empty
  // list of q changes.
  TeleprompterScript moved = script("a", "q", 200);
  moved.content = "Changed";
  EXPECT_EQ(save_teleprompter_script(db.repo(), moved).error(), DbError::not_found(texts::kScriptNotInProfile));
  EXPECT_EQ(list_teleprompter_scripts(db.repo(), "p")->at(0).content, "Hello");
  EXPECT_TRUE(list_teleprompter_scripts(db.repo(), "q")->empty());

  // A new id for a profile that was never seeded fails with the Sqlite kind, not with the
  // not-found error above.
  auto orphan = save_teleprompter_script(db.repo(), script("b", "nobody", 1));
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().kind, DbError::Kind::Sqlite);
}

TEST_F(TeleprompterTest, ListIsNewestFirstThenById) {
  // Scripts b and a share the time 5 and b is saved first, so the expected order c, a, b shows
  // that ties go by id and not by insertion.
  for (auto [id, at] : {std::pair{"b", 5}, {"c", 9}, {"a", 5}}) {
    ASSERT_TRUE(save_teleprompter_script(db.repo(), script(id, "p", at)));
  }
  std::vector<std::string> ids;
  const auto scripts = *list_teleprompter_scripts(db.repo(), "p");
  for (const auto& s : scripts) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(TeleprompterTest, SelectionMovesAndRefusalsKeepIt) {
  for (const char* id : {"a", "b"}) ASSERT_TRUE(save_teleprompter_script(db.repo(), script(id, "p", 1)));
  ASSERT_TRUE(save_teleprompter_script(db.repo(), script("other", "q", 1)));
  ASSERT_TRUE(select_teleprompter_script(db.repo(), "p", "a"));
  ASSERT_TRUE(select_teleprompter_script(db.repo(), "p", "b"));
  // Selecting the same script again succeeds and keeps it selected; it is not a toggle.
  ASSERT_TRUE(select_teleprompter_script(db.repo(), "p", "b"));
  EXPECT_EQ(selected_ids("p"), std::vector<std::string>{"b"});

  // One id belongs to q and the other does not exist; both get the same error, and b stays
  // selected.
  for (const char* id : {"other", "unknown"}) {
    EXPECT_EQ(select_teleprompter_script(db.repo(), "p", id).error(), DbError::not_found(texts::kScriptNotInProfile))
        << id;
  }
  EXPECT_EQ(selected_ids("p"), std::vector<std::string>{"b"});
}

TEST_F(TeleprompterTest, DeletingTheSelectedScriptLeavesNoneSelected) {
  for (const char* id : {"a", "b"}) ASSERT_TRUE(save_teleprompter_script(db.repo(), script(id, "p", 1)));
  ASSERT_TRUE(select_teleprompter_script(db.repo(), "p", "a"));
  // A plan that refers to the script must not block its deletion: the plan row stays and its
  // reference becomes null.
  db.exec(
      "INSERT INTO interview_plans (id, profile_id, introduction_script_id, payload, created_at, updated_at) "
      "VALUES ('plan', 'p', 'a', '{}', 1, 1)");

  ASSERT_TRUE(delete_teleprompter_script(db.repo(), "p", "a"));
  EXPECT_TRUE(selected_ids("p").empty());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM interview_plans WHERE introduction_script_id IS NULL"), 1);
  EXPECT_EQ(delete_teleprompter_script(db.repo(), "p", "a").error(), DbError::not_found(texts::kScriptNotInProfile));
  // Script b still exists, but under p, so deleting it through q is refused.
  EXPECT_EQ(delete_teleprompter_script(db.repo(), "q", "b").error(), DbError::not_found(texts::kScriptNotInProfile));
}

}  // namespace
}  // namespace parlune::db
