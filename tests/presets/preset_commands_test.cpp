/*
 * Runs the commands that save, list, delete and apply presets against a whole test application. A
 * save takes only an id and a name; the rest of the preset is copied from the stored
 * 'assistant_config' and the engine choices in 'app_preferences'. Applying goes the other way and
 * writes both settings, unless a session runs or is being finalised. Tests therefore prepare the
 * settings with store_config or plain SQL, call a command, and then look at the list, the tables
 * or the events.
 */
#include "presets/preset_commands.h"

#include <gtest/gtest.h>

#include "support/db_seed.h"
#include "support/settings_app.h"
#include "support/settings_seed.h"

namespace parlune::presets {
namespace {

using platform::CommandAnswer;

const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};
CommandAnswer failure(std::string body) { return {CommandAnswer::Kind::Failure, std::move(body)}; }

const char* const kBadFields =
    R"({"code":"Validation","messageId":"error.internal","details":"Isi nama preset maksimal 160 byte."})";
const char* const kSessionRunning =
    R"({"code":"Validation","messageId":"error.internal","details":"Akhiri sesi sebelum menerapkan preset."})";

// The fixed part has 24 characters and the number fills 12 more, so 36 and the closing zero fit
// text exactly. uuid(7) ends in 000000000007; n must not be negative, or a minus sign would spoil
// the digits.
std::string uuid(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

class PresetCommands : public ::testing::Test {
 protected:
  CommandAnswer save(const std::string& id, const std::string& name) {
    return settings.call("preset_save", {{"id", id}, {"name", name}});
  }
  nlohmann::json list() { return nlohmann::json::parse(settings.call("preset_list").body); }
  // A save answers the preset it stored, as the list then gives it.
  ::testing::AssertionResult saved(const std::string& id, const std::string& name) {
    const auto answer = save(id, name);
    if (answer.kind != CommandAnswer::Kind::Json) return ::testing::AssertionFailure() << answer.body;
    for (const auto& preset : list()) {
      if (preset["id"] != id) continue;
      if (preset == nlohmann::json::parse(answer.body)) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << answer.body << " is not the stored " << preset.dump();
    }
    return ::testing::AssertionFailure() << answer.body << " is not listed";
  }
  // Deletes its own key only, so it can be called again within a test and leaves app_preferences
  // alone. The text goes into the SQL as it is and must not hold a single quote.
  void store_config(const std::string& json) {
    settings.db.exec(
        "DELETE FROM settings WHERE key = 'assistant_config'; "
        "INSERT INTO settings(key, value) VALUES ('assistant_config', '" +
        json + "')");
  }

  test::SettingsApp settings;
};

// 159 letters and two spaces make 161 and are refused, though only 159 would remain after
// trimming. Ids may be 32 hex digits without hyphens, in either case, or the 36-character form,
// also in braces or behind a urn:uuid: prefix. The bad ids come with usable names, so only the id
// can be the cause.
TEST_F(PresetCommands, IdAndNameLimits) {
  const struct {
    std::string id;
    std::string name;
    bool valid;
  } cases[] = {
      {uuid(1), std::string(160, 'n'), true},
      {uuid(1), std::string(161, 'n'), false},
      {uuid(1), std::string(159, 'n') + "  ", false},  // the limit counts the name as sent
      {uuid(1), "   ", false},
      {uuid(1), "", false},
      {"0123456789ABCDEFabcdef0123456789", "simple", true},
      {"{" + uuid(2) + "}", "braced", true},
      {"URN:uuid:" + uuid(3), "urn", true},
      {"0123456789abcdef0123456789abcde", "31 digits", false},
      {uuid(1) + "0", "too long", false},
      {"00000000-0000-4000-8000_000000000001", "bad hyphen", false},
      {"g0000000-0000-4000-8000-000000000001", "not hex", false},
      {"{" + uuid(2), "unclosed brace", false},
      {"", "empty id", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valid_preset_fields(c.id, c.name), c.valid) << c.id << " / " << c.name.size();
  }
  EXPECT_EQ(save("not-a-uuid", "Interview"), failure(kBadFields));
  EXPECT_EQ(settings.db.scalar("SELECT COUNT(*) FROM session_presets"), 0);
}

// answerProvider is missing from the stored preferences, yet the preset records openAi: the
// snapshot is taken from the preferences completed with their defaults and not from the raw row.
TEST_F(PresetCommands, SaveSnapshotsConfigurationAndEnginesUnderTheTrimmedName) {
  store_config(R"({"mode":"meeting","answerLength":"concise"})");
  settings.db.exec(
      R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"transcriptionEngine":"groq","localWhisperModel":"small"}'))");
  EXPECT_TRUE(saved(uuid(1), "  Rapat mingguan \t"));
  const auto presets = list();
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0]["id"], uuid(1));
  EXPECT_EQ(presets[0]["name"], "Rapat mingguan");
  EXPECT_EQ(presets[0]["config"]["mode"], "meeting");
  EXPECT_EQ(presets[0]["config"]["answerLength"], "concise");
  EXPECT_EQ(presets[0]["transcriptionEngine"], "groq");
  EXPECT_EQ(presets[0]["answerProvider"], "openAi");
  EXPECT_EQ(presets[0]["localWhisperModel"], "small");
  EXPECT_EQ(settings.events("presets-changed").size(), 1u);

  // A stored configuration that no longer passes its checks is not snapshotted.
  store_config(R"({"profileId":"gone"})");
  EXPECT_EQ(save(uuid(2), "Gone"), failure(R"({"code":"NotFound","messageId":"error.profile_not_found"})"));
  EXPECT_EQ(list().size(), 1u);
}

// Saving A again replaces its name but not its place, so B, which was first saved later, stays
// ahead.
TEST_F(PresetCommands, ListIsNewestFirstAndAResaveKeepsItsPlace) {
  EXPECT_TRUE(saved(uuid(1), "A"));
  EXPECT_TRUE(saved(uuid(2), "B"));
  EXPECT_TRUE(saved(uuid(1), "A again"));
  const auto presets = list();
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0]["name"], "B");
  EXPECT_EQ(presets[1]["name"], "A again");
}

TEST_F(PresetCommands, AtMostAHundredAndOnlyTheOwnerMayResave) {
  // A hundred presets fill the limit. Number 101 is a new id and refused, while saving number 50
  // again adds no row and passes.
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(saved(uuid(i), "P" + std::to_string(i)));
  EXPECT_EQ(save(uuid(101), "one too many"),
            failure(R"({"code":"NotFound","messageId":"error.not_found","details":"Batas 100 preset tercapai."})"));
  EXPECT_TRUE(saved(uuid(50), "resaved"));

  // The profile has to exist, because a save with an unknown profileId fails with a profile error
  // instead. The presets above were saved without a profile, so under p1 number 7 is not its own.
  test::seed_profile(settings.db, "p1");
  store_config(R"({"profileId":"p1"})");
  EXPECT_EQ(save(uuid(7), "taken over"),
            failure(R"({"code":"NotFound","messageId":"error.not_found","details":"Preset milik profil lain."})"));
  EXPECT_EQ(settings.db.scalar("SELECT COUNT(*) FROM session_presets"), 100);
}

// The save raises one event and each delete another, the delete of an unknown id included. That id
// is no uuid either: deleting does not check its form.
TEST_F(PresetCommands, DeleteNeedsNoStoredPreset) {
  EXPECT_TRUE(saved(uuid(1), "A"));
  EXPECT_EQ(settings.call("preset_delete", {{"id", uuid(1)}}), kNull);
  EXPECT_EQ(settings.call("preset_delete", {{"id", "never stored"}}), kNull);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(settings.events("presets-changed").size(), 3u);
}

// The preset is saved while no preferences are stored, so it holds the default engines openAi,
// openAi and base. The settings are then changed, which lets the assertions tell what came from
// the preset from what was kept.
TEST_F(PresetCommands, ApplyKeepsAccessModeAndSetupVersionAndWritesBothSettings) {
  store_config(R"({"mode":"sales","answerStyle":"direct","accessMode":"managedPreview","setupVersion":0})");
  EXPECT_TRUE(saved(uuid(1), "Sales"));
  store_config(R"({"mode":"interview","accessMode":"ownKey","setupVersion":1})");
  settings.db.exec(
      R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"micEnabled":true,"transcriptionEngine":"groq","answerProvider":"groq","localWhisperModel":"small"}'))");

  EXPECT_EQ(settings.call("preset_apply", {{"id", uuid(1)}}), kNull);
  const auto config = nlohmann::json::parse(*settings.setting("assistant_config"));
  EXPECT_EQ(config["mode"], "sales");
  EXPECT_EQ(config["answerStyle"], "direct");
  EXPECT_EQ(config["accessMode"], "ownKey");
  EXPECT_EQ(config["setupVersion"], 1);
  const auto preferences = nlohmann::json::parse(*settings.setting("app_preferences"));
  EXPECT_EQ(preferences["micEnabled"], true);
  EXPECT_EQ(preferences["retentionDays"], 30);  // written back whole
  // The engines as the preset saved them.
  EXPECT_EQ(preferences["transcriptionEngine"], "openAi");
  EXPECT_EQ(preferences["answerProvider"], "openAi");
  EXPECT_EQ(preferences["localWhisperModel"], "base");
  ASSERT_EQ(settings.events("assistant-config").size(), 1u);
  EXPECT_EQ(settings.events("assistant-config")[0].dump(), *settings.setting("assistant_config"));
  ASSERT_EQ(settings.events("app-preferences").size(), 1u);
  EXPECT_EQ(settings.events("app-preferences")[0].dump(), *settings.setting("app_preferences"));
}

// The row is written by SQL because preset_save would add the engines. Its payload has only id,
// name and config, so preset_apply must take the three engine fields from the current preferences.
TEST_F(PresetCommands, APresetStoredWithoutEnginesKeepsTheCurrentOnes) {
  settings.db.exec("INSERT INTO session_presets(id, profile_id, payload) VALUES ('" + uuid(1) + R"(', NULL, '{"id":")" +
                   uuid(1) + R"(","name":"Old","config":{"mode":"sales"}}'))");
  settings.db.exec(
      R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"transcriptionEngine":"localWhisper","answerProvider":"groq","localWhisperModel":"small"}'))");
  EXPECT_EQ(settings.call("preset_apply", {{"id", uuid(1)}}), kNull);
  const auto preferences = nlohmann::json::parse(*settings.setting("app_preferences"));
  EXPECT_EQ(preferences["transcriptionEngine"], "localWhisper");
  EXPECT_EQ(preferences["answerProvider"], "groq");
  EXPECT_EQ(preferences["localWhisperModel"], "small");
  EXPECT_EQ(nlohmann::json::parse(*settings.setting("assistant_config"))["mode"], "sales");
}

TEST_F(PresetCommands, ApplyIsRefusedAndChangesNothing) {
  test::seed_profile(settings.db, "p1");
  test::seed_plan(settings.db, "plan-1", "p1");
  store_config(R"({"profileId":"p1","interviewPlanId":"plan-1"})");
  EXPECT_TRUE(saved(uuid(1), "With plan"));
  store_config(R"({})");
  // The plan exists while the preset is saved and is gone when it is applied, so the preset's
  // config now names a plan that cannot be found.
  settings.db.exec("DELETE FROM interview_plans");
  const auto unchanged = settings.setting("assistant_config");

  EXPECT_EQ(
      settings.call("preset_apply", {{"id", uuid(1)}}),
      failure(
          R"({"code":"Validation","messageId":"error.validation","details":"Rencana tidak tersedia. Pilih kembali rencana interview."})"));
  EXPECT_EQ(settings.call("preset_apply", {{"id", uuid(9)}}),
            failure(R"({"code":"Validation","messageId":"error.internal","details":"Preset tidak ditemukan."})"));
  // The same preset now gives the session error instead of the plan error, so the session check
  // comes first. The flag is reset afterwards so that the next refusal rests on the active session
  // alone.
  settings.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(settings.call("preset_apply", {{"id", uuid(1)}}), failure(kSessionRunning));
  settings.sessions->status->lock()->metrics.finalizing = false;
  auto session = settings.start_session();
  EXPECT_EQ(settings.call("preset_apply", {{"id", uuid(1)}}), failure(kSessionRunning));
  EXPECT_EQ(settings.setting("assistant_config"), unchanged);
  EXPECT_FALSE(settings.setting("app_preferences"));
  EXPECT_TRUE(settings.events("assistant-config").empty());
}

// The payload lacks name and config. One such row fails the whole list instead of being left out,
// and applying it gives the same error.
TEST_F(PresetCommands, UnreadableStoredPresetFailsTheList) {
  settings.db.exec("INSERT INTO session_presets(id, profile_id, payload) VALUES ('x', NULL, '{\"id\":\"x\"}')");
  const auto unreadable =
      failure(R"({"code":"NotFound","messageId":"error.not_found","details":"Data tersimpan tidak valid."})");
  EXPECT_EQ(settings.call("preset_list"), unreadable);
  EXPECT_EQ(settings.call("preset_apply", {{"id", "x"}}), unreadable);
}

}  // namespace
}  // namespace parlune::presets
