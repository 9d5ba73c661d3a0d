/*
 * Runs the preferences_get, preferences_save and set_ai_engines commands against a whole test
 * application and checks their answers, the 'app_preferences' row, the events they raise and the
 * switches that reach a running session. A read fills missing fields from the defaults, while a
 * save takes the complete object and compares it with what is stored. During a session, further
 * rules on devices, privacy, keys and the local model apply; a test leaves that state by clearing
 * active_session_id.
 */
#include "preferences/preferences_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "local_stt/cpu_support.h"
#include "secrets/api_keys.h"
#include "support/settings_app.h"

namespace parlune::preferences {
namespace {

using platform::CommandAnswer;
using secrets::ProviderId;

const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};
CommandAnswer failure(std::string body) { return {CommandAnswer::Kind::Failure, std::move(body)}; }

// The key order counts here: preferences_get must answer this very text, and preferences_json
// parses it into an ordered object so that dump() gives the same order back.
const char* const kDefaultText =
    R"({"onboardingCompleted":false,"onboardingStep":1,"consentAccepted":false,"saveTranscripts":true,)"
    R"("retentionDays":30,"micEnabled":false,"transcriptionEngine":"openAi","answerProvider":"openAi",)"
    R"("localWhisperModel":"base","loopbackDevice":null,"micDevice":null})";
const char* const kDevicesOrPrivacy =
    R"({"code":"SessionActive","messageId":"error.session_active","details":"Hentikan sesi untuk mengganti perangkat audio atau privasi. Mesin AI dapat diganti langsung."})";
const char* const kTranscriptionKey =
    R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Hubungkan key mesin transkripsi yang dipilih."})";
const char* const kAnswerKey =
    R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Hubungkan key mesin jawaban yang dipilih."})";
const char* const kUnsupportedCpu =
    R"({"code":"UnsupportedCpu","messageId":"error.internal","details":"CPU ini tidak mendukung mesin lokal. Pilih API utama atau API kuota gratis."})";
const char* const kModelMissing =
    R"({"code":"ModelMissing","messageId":"error.internal","details":"Unduh model lokal melalui Audio terlebih dahulu."})";

// Assigning to a key that exists keeps its place in an ordered_json, so {"micEnabled", true}
// changes one value and leaves the rest of the text as it was. A key that the defaults lack would
// go to the end.
nlohmann::ordered_json preferences_json(const nlohmann::ordered_json& changes = nlohmann::ordered_json::object()) {
  auto preferences = nlohmann::ordered_json::parse(kDefaultText);
  for (const auto& [key, value] : changes.items()) preferences[key] = value;
  return preferences;
}

class PreferencesCommands : public ::testing::Test {
 protected:
  // The override is set through a free function and outlives the fixture object. Without this
  // reset, a test that ends with set_cpu(false) would leave its processor to the tests that run
  // after it in the same process.
  void TearDown() override { local_stt::override_cpu_features_for_testing(std::nullopt); }

  CommandAnswer save(const nlohmann::ordered_json& preferences) {
    return settings.call("preferences_save", {{"preferences", preferences}});
  }
  void set_cpu(bool supported) {
    local_stt::override_cpu_features_for_testing(local_stt::CpuFeatures{supported, true, true, true});
  }
  void download_model(const std::string& file) {
    const auto folder = *settings.app->app_data_folder() / "models";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / file) << "model";
  }
  // The SetGenerationEnabled values the session received, in order.
  static std::vector<bool> generation_switches(session::SessionCommandReceiver& session) {
    std::vector<bool> switches;
    // Reads until the queue is empty and drops messages of other kinds. A second call on the same
    // receiver therefore gives only the switches sent since the first.
    while (auto command = session.try_recv()) {
      if (const auto* set = std::get_if<session::SessionCommand::SetGenerationEnabled>(&command->message)) {
        switches.push_back(set->enabled);
      }
    }
    return switches;
  }

  test::SettingsApp settings;
};

// Reading must not store the defaults as a side effect. In the second half micEnabled is taken
// over, the unknown key extra is dropped, and the missing fields come from the defaults.
TEST_F(PreferencesCommands, NothingStoredGivesTheDefaultsAndWritesNothing) {
  EXPECT_EQ(settings.call("preferences_get"), (CommandAnswer{CommandAnswer::Kind::Json, kDefaultText}));
  EXPECT_FALSE(settings.setting("app_preferences"));
  settings.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"micEnabled":true,"extra":1}'))");
  EXPECT_EQ(settings.call("preferences_get").body, preferences_json({{"micEnabled", true}}).dump());
}

// The values fail in different ways: broken JSON, a negative day count, a step too large for one
// byte (255 at most) and a provider name in the wrong case. Even a save of complete, valid
// preferences is refused, because the stored value is read before it is replaced.
TEST_F(PreferencesCommands, UnreadableStoredValueFailsEveryLoadAndSave) {
  const auto invalid = failure(R"({"code":"PreferencesInvalid","messageId":"error.preferences_invalid"})");
  for (const auto* stored :
       {"{", R"({"retentionDays":-1})", R"({"onboardingStep":256})", R"({"answerProvider":"OpenAI"})"}) {
    settings.db.exec("DELETE FROM settings; INSERT INTO settings(key, value) VALUES ('app_preferences', '" +
                     std::string(stored) + "')");
    EXPECT_EQ(settings.call("preferences_get"), invalid) << stored;
    EXPECT_EQ(save(preferences_json()), invalid) << stored;
    EXPECT_EQ(settings.call("set_ai_engines", {{"answerProvider", "groq"}}), invalid) << stored;
    EXPECT_EQ(settings.setting("app_preferences"), stored);
  }
}

// Retention accepts 7, 14 and 90 but refuses 60, so it is a set of choices and not a span;
// onboardingStep runs from 1 to 5. With both fields at 0 the retention error is the one reported.
TEST_F(PreferencesCommands, RangesAreCheckedOnSave) {
  const auto retention = failure(R"({"code":"Validation","messageId":"error.retention_invalid"})");
  const auto step = failure(R"({"code":"Validation","messageId":"error.preferences_invalid"})");
  const struct {
    nlohmann::ordered_json changes;
    CommandAnswer answer;
  } cases[] = {
      {{{"retentionDays", 7}}, kNull},
      {{{"retentionDays", 14}}, kNull},
      {{{"retentionDays", 90}}, kNull},
      {{{"retentionDays", 60}}, retention},
      {{{"retentionDays", 0}}, retention},
      {{{"onboardingStep", 1}}, kNull},
      {{{"onboardingStep", 5}}, kNull},
      {{{"onboardingStep", 0}}, step},
      {{{"onboardingStep", 6}}, step},
      {{{"retentionDays", 0}, {"onboardingStep", 0}}, retention},
      {{{"micDevice", "USB Mic"}, {"loopbackDevice", "Speakers"}, {"consentAccepted", true}}, kNull},
  };
  for (const auto& c : cases) {
    // A refused save must leave the last accepted text in place: once 90 is stored, the tries with
    // 60 and 0 still find the row with 90.
    const auto before = settings.setting("app_preferences");
    const auto preferences = preferences_json(c.changes);
    EXPECT_EQ(save(preferences), c.answer) << c.changes;
    EXPECT_EQ(settings.setting("app_preferences"), c.answer == kNull ? preferences.dump() : before) << c.changes;
  }
  ASSERT_EQ(settings.events("app-preferences").size(), 6u);
  EXPECT_EQ(settings.events("app-preferences").back().dump(), settings.setting("app_preferences"));
}

// With no session nothing needs a key, so a keyring that is missing or locked
// does not stop an onboarding step or a retention change.
TEST_F(PreferencesCommands, KeyringFailureWithoutSessionCountsAsNoKey) {
  settings.store->fail(platform::MemoryCredentialStore::Operation::Read, secrets::kServiceName, "openai_api_key",
                       "Secret Service unavailable: no D-Bus session");
  const auto preferences = preferences_json({{"onboardingStep", 3}, {"retentionDays", 7}});
  EXPECT_EQ(save(preferences), kNull);
  EXPECT_EQ(settings.setting("app_preferences"), preferences.dump());

  // The same preferences are sent again, so nothing differs from the stored ones and the rule on
  // changes during a session has no part. The keyring is read all the same, and its error stops
  // the save.
  auto session = settings.start_session();
  EXPECT_EQ(
      save(preferences),
      failure(
          R"({"code":"Keyring","messageId":"error.keyring","details":"Secret Service unavailable: no D-Bus session"})"));
  EXPECT_TRUE(generation_switches(session).empty());
}

// Both keys are stored so that no case fails for want of one. The first six cases each change one
// field against the defaults and are refused, so nothing is stored until the answerProvider case.
TEST_F(PreferencesCommands, DuringASessionOnlyTheEnginesMayChange) {
  settings.store_key(ProviderId::openAi);
  settings.store_key(ProviderId::groq);
  auto session = settings.start_session();
  const struct {
    nlohmann::ordered_json changes;
    CommandAnswer answer;
  } cases[] = {
      {{{"micDevice", "USB Mic"}}, failure(kDevicesOrPrivacy)},
      {{{"micEnabled", true}}, failure(kDevicesOrPrivacy)},
      {{{"loopbackDevice", "Speakers"}}, failure(kDevicesOrPrivacy)},
      {{{"saveTranscripts", false}}, failure(kDevicesOrPrivacy)},
      {{{"retentionDays", 7}}, failure(kDevicesOrPrivacy)},
      {{{"onboardingCompleted", true}}, failure(kDevicesOrPrivacy)},
      {{{"answerProvider", "groq"}}, kNull},
      {{{"answerProvider", "groq"}, {"transcriptionEngine", "groq"}}, kNull},
  };
  for (const auto& c : cases) EXPECT_EQ(save(preferences_json(c.changes)), c.answer) << c.changes;
  EXPECT_EQ(generation_switches(session), (std::vector<bool>{true, true}));
  const auto metrics = settings.events("copilot-event");
  ASSERT_EQ(metrics.size(), 2u);
  EXPECT_EQ(metrics.back()["payload"]["metrics"]["generationEnabled"], true);
}

TEST_F(PreferencesCommands, NewEnginesNeedTheirKeysOnlyWhileASessionRuns) {
  settings.store_key(ProviderId::openAi);
  const auto groq_transcription = preferences_json({{"transcriptionEngine", "groq"}});
  const auto groq_answers = preferences_json({{"answerProvider", "groq"}});
  {
    auto session = settings.start_session();
    EXPECT_EQ(save(groq_transcription), failure(kTranscriptionKey));
    EXPECT_EQ(save(groq_answers), failure(kAnswerKey));
    // The key rule comes before the range rules.
    settings.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"retentionDays":45}'))");
    // 45 is not an accepted retention, so it is put into the table directly. The save repeats it
    // and changes only the engine, which leaves the key rule and the range rule to compete, and
    // the missing key wins.
    EXPECT_EQ(save(preferences_json({{"retentionDays", 45}, {"answerProvider", "groq"}})), failure(kAnswerKey));
    settings.db.exec("DELETE FROM settings");
    EXPECT_TRUE(generation_switches(session).empty());
    EXPECT_FALSE(settings.setting("app_preferences"));
    *settings.sessions->active_session_id.lock() = std::nullopt;
  }
  EXPECT_EQ(save(groq_transcription), kNull);
  EXPECT_EQ(save(groq_answers), kNull);
  EXPECT_EQ(settings.setting("app_preferences"), groq_answers.dump());
}

// The test stores no key at all. In meeting mode the save is accepted nevertheless, and the
// session is told to switch generation off.
TEST_F(PreferencesCommands, MeetingSessionAcceptsAnAnswerEngineWithoutKey) {
  settings.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"mode":"meeting"}'))");
  auto session = settings.start_session();
  EXPECT_EQ(save(preferences_json({{"answerProvider", "groq"}})), kNull);
  EXPECT_EQ(generation_switches(session), std::vector<bool>{false});
  ASSERT_EQ(settings.events("copilot-event").size(), 1u);
  EXPECT_EQ(settings.events("copilot-event")[0]["payload"]["metrics"]["generationEnabled"], false);

  // The status record already describes a newer session: its metrics stay untouched.
  settings.sessions->status->lock()->session_id = "session-2";
  // The switch still goes to the running session, but no second metrics event follows, because the
  // session id in the status is no longer that of the active session.
  EXPECT_EQ(save(preferences_json({{"answerProvider", "openAi"}})), kNull);
  EXPECT_EQ(generation_switches(session), std::vector<bool>{false});
  EXPECT_EQ(settings.events("copilot-event").size(), 1u);
}

TEST_F(PreferencesCommands, FinalSummaryBlocksEngineChangesDuringASession) {
  settings.store_key(ProviderId::openAi);
  auto session = settings.start_session();
  // The guard from lock() is a temporary, so the lock is free again before the save runs. That
  // save repeats the defaults and is refused even though it changes no engine.
  settings.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(
      save(preferences_json()),
      failure(
          R"({"code":"SessionActive","messageId":"error.session_active","details":"Tunggu rapat selesai sebelum mengganti mesin."})"));
}

// The processor is checked with or without a session, the downloaded model only during one.
// Keeping both engine and model skips these checks.
TEST_F(PreferencesCommands, LocalEngineNeedsTheProcessorAndWhileASessionRunsTheModel) {
  const auto local_base = preferences_json({{"transcriptionEngine", "localWhisper"}});
  set_cpu(false);
  EXPECT_EQ(save(local_base), failure(kUnsupportedCpu));
  set_cpu(true);
  EXPECT_EQ(save(local_base), kNull);  // not downloaded, but no session runs
  const auto local_small = preferences_json({{"transcriptionEngine", "localWhisper"}, {"localWhisperModel", "small"}});
  {
    settings.store_key(ProviderId::openAi);
    auto session = settings.start_session();
    EXPECT_EQ(save(local_small), failure(kModelMissing));
    download_model("ggml-small-q5_1.bin");
    EXPECT_EQ(save(local_small), kNull);
    // Keeping the local engine with the same model checks neither again.
    set_cpu(false);
    EXPECT_EQ(save(local_small), kNull);
    *settings.sessions->active_session_id.lock() = std::nullopt;
  }
  // Going from small back to base is a change of model, so the processor is checked again and the
  // save refused, even though no session runs.
  EXPECT_EQ(save(local_base), failure(kUnsupportedCpu));
}

TEST_F(PreferencesCommands, SetAiEnginesChangesOnlyTheGivenChoices) {
  settings.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"micEnabled":true}'))");
  const auto groq = preferences_json({{"micEnabled", true}, {"answerProvider", "groq"}});
  // A null counts as not given, the same as a missing key, so localWhisperModel keeps its value.
  // The answer is the complete object after the change, micEnabled included.
  EXPECT_EQ(settings.call("set_ai_engines", {{"answerProvider", "groq"}, {"localWhisperModel", nullptr}}),
            (CommandAnswer{CommandAnswer::Kind::Json, groq.dump()}));
  EXPECT_EQ(settings.setting("app_preferences"), groq.dump());
  EXPECT_EQ(settings.call("set_ai_engines").body, groq.dump());
  EXPECT_EQ(settings.call("set_ai_engines", {{"answerProvider", "anthropic"}}).kind, CommandAnswer::Kind::Rejection);

  // With nothing given the stored value is saved again, every check included.
  settings.db.exec(R"(UPDATE settings SET value = '{"retentionDays":45}' WHERE key = 'app_preferences')");
  EXPECT_EQ(settings.call("set_ai_engines"), failure(R"({"code":"Validation","messageId":"error.retention_invalid"})"));
}

}  // namespace
}  // namespace parlune::preferences
