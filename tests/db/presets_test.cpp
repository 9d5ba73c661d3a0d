/*
 * Checks that presets are stored, listed, deleted and applied correctly, using a new temporary
 * database for each test. The fixture first creates profiles a and b, since an owner has to be an
 * existing profile. Tests store presets through save and read them back through names or a direct
 * row count, so both the decoded list and the table itself are checked.
 */
#include "db/productivity/presets.h"

#include <gtest/gtest.h>

#include "db/profiles.h"
#include "db/settings.h"
#include "db/stored_json.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using presets::SessionPreset;

SessionPreset preset(std::string id, std::string name = "Preset") {
  SessionPreset p;
  p.id = std::move(id);
  p.name = std::move(name);
  return p;
}

class PresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "a");
    test::seed_profile(db, "b");
  }
  // An owner of nullopt stores a preset that belongs to no profile. The row id and the id inside
  // the payload both come from p, so they cannot disagree.
  Result<void, DbError> save(const SessionPreset& p, std::optional<std::string> owner) {
    return save_preset(db.repo(), p.id, std::move(owner), to_stored_json(p));
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const auto listed = *list_presets(db.repo());
    for (const auto& p : listed) out.push_back(p.name);
    return out;
  }
  test::TempDatabase db;
};

TEST_F(PresetsTest, NewestFirstAndAnUpdateKeepsItsPlace) {
  EXPECT_TRUE(list_presets(db.repo())->empty());
  ASSERT_TRUE(save(preset("1", "one"), "a"));
  ASSERT_TRUE(save(preset("2", "two"), std::nullopt));
  // Had this update moved the row, the list below would start with "one again".
  ASSERT_TRUE(save(preset("1", "one again"), "a"));
  EXPECT_EQ(names(), (std::vector<std::string>{"two", "one again"}));
  ASSERT_TRUE(delete_preset(db.repo(), "2"));
  ASSERT_TRUE(delete_preset(db.repo(), "never"));
  EXPECT_EQ(names(), std::vector<std::string>{"one again"});
}

TEST_F(PresetsTest, APresetKeepsItsOwner) {
  ASSERT_TRUE(save(preset("owned"), "a"));
  ASSERT_TRUE(save(preset("shared"), std::nullopt));
  // The three ways in which an owner can differ, including both with nullopt. In SQL a comparison
  // with NULL is neither true nor false, so a plain equality test would not settle those two.
  const std::pair<const char*, std::optional<std::string>> refused[] = {
      {"owned", "b"}, {"owned", std::nullopt}, {"shared", "a"}};
  for (const auto& [id, owner] : refused) {
    EXPECT_EQ(save(preset(id), owner).error(), DbError::not_found("Preset milik profil lain.")) << id;
  }
  EXPECT_TRUE(save(preset("shared"), std::nullopt));
  EXPECT_EQ(save(preset("orphan"), "nobody").error().kind, DbError::Kind::Sqlite);
}

TEST_F(PresetsTest, AtMostAHundredInAllButExistingOnesStaySavable) {
  for (int i = 0; i < 100; ++i) {
    // Odd numbers belong to a and even ones to nobody, fifty each, so p1 is a's when it is renamed
    // below.
    ASSERT_TRUE(save(preset("p" + std::to_string(i)), i % 2 ? std::optional<std::string>("a") : std::nullopt));
  }
  // Profile b owns nothing yet, so a limit counted per owner would let this save through.
  EXPECT_EQ(save(preset("new"), "b").error(), DbError::not_found("Batas 100 preset tercapai."));
  EXPECT_TRUE(save(preset("p1", "renamed"), "a"));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM session_presets"), 100);
}

TEST_F(PresetsTest, OneBrokenPayloadFailsTheWholeList) {
  ASSERT_TRUE(save(preset("good"), std::nullopt));
  // This is valid JSON without the other preset keys. Saving accepts it as text, and the problem
  // appears only when the list decodes it.
  ASSERT_TRUE(save_preset(db.repo(), "bad", std::nullopt, "{\"id\":\"bad\"}"));
  EXPECT_EQ(list_presets(db.repo()).error(), DbError::not_found("Data tersimpan tidak valid."));
}

TEST_F(PresetsTest, DeletingAProfileRemovesOnlyItsPresets) {
  ASSERT_TRUE(save(preset("of-a"), "a"));
  ASSERT_TRUE(save(preset("of-none"), std::nullopt));
  ASSERT_TRUE(delete_profile(db.repo(), "a"));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM session_presets WHERE id = 'of-none'"), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM session_presets"), 1);
}

TEST_F(PresetsTest, ApplyingWritesBothSettingsOrNeither) {
  ASSERT_TRUE(apply_preset_settings(db.repo(), "{\"c\":1}", "{\"p\":1}"));
  EXPECT_EQ(*get_setting(db.repo(), "assistant_config"), "{\"c\":1}");
  EXPECT_EQ(*get_setting(db.repo(), "app_preferences"), "{\"p\":1}");

  // The trigger fires on updates alone, so the first apply must already have created the
  // app_preferences row.
  db.exec(
      "CREATE TRIGGER refuse_preferences BEFORE UPDATE ON settings WHEN NEW.key = 'app_preferences' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto failed = apply_preset_settings(db.repo(), "{\"c\":2}", "{\"p\":2}");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, DbError::Kind::Sqlite);
  // The value is still 1 and not 2, so the refused second write also takes back the first.
  EXPECT_EQ(*get_setting(db.repo(), "assistant_config"), "{\"c\":1}");
}

}  // namespace
}  // namespace parlune::db
