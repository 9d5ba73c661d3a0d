/*
 * Drives the assistant_get and assistant_save commands through a settings app with a database, and
 * checks the answer, the stored row and the events sent to the pages. A save loads the stored
 * value, checks the new one, stores it, announces it, and passes it to a running session through
 * the command channel. The tests with a session hold the receiving end of that channel themselves,
 * so they decide when there is room and when it closes.
 */
#include "assistant/assistant_commands.h"

#include <gtest/gtest.h>

#include <future>

#include "records/codec.h"
#include "support/settings_app.h"

namespace parlune::assistant {
namespace {

using platform::CommandAnswer;

CommandAnswer failure(std::string body) { return {CommandAnswer::Kind::Failure, std::move(body)}; }
// A save answers the configuration it stored.
CommandAnswer stored_answer(const nlohmann::ordered_json& config) { return {CommandAnswer::Kind::Json, config.dump()}; }

// Compared as text, so the key order and the compact form matter as well as the values.
const char* const kDefaultText =
    R"({"accessMode":"ownKey","mode":"interview","sourceLanguage":"English","translationLanguage":"Indonesian",)"
    R"("answerLanguage":"English","translations":false,"codingLanguage":"Python","profileId":null,)"
    R"("interviewPlanId":null,"knowledgeIds":[],"setupVersion":0,"answerMode":"automatic",)"
    R"("answerLength":"balanced","answerStyle":"natural","generationLimit":0,"transcriptionTerms":[]})";
const char* const kSessionActiveFeatures =
    R"({"code":"SessionActive","messageId":"error.session_active","details":"Hentikan sesi sebelum mengganti fitur, mode akses, atau profil. Bahasa dapat diubah saat sesi berjalan."})";

// The default configuration's JSON form, in key order, with some keys changed.
nlohmann::ordered_json config_json(const nlohmann::ordered_json& changes) {
  // ordered_json keeps the keys in their order, and assigning to a present key leaves it in its
  // place, so dump() can be compared with stored text.
  auto config = nlohmann::ordered_json::parse(kDefaultText);
  for (const auto& [key, value] : changes.items()) config[key] = value;
  return config;
}

class AssistantCommands : public ::testing::Test {
 protected:
  test::SettingsApp settings;
};

TEST_F(AssistantCommands, FirstRunDefaultFollowsTheInstallerLocaleAndIsNotStored) {
  EXPECT_EQ(settings.call("assistant_get"), (CommandAnswer{CommandAnswer::Kind::Json, kDefaultText}));
  const struct {
    const char* locale;
    const char* source;
    // The locale sets the source and answer languages but not the translation language. It is
    // matched exactly: "id-id" falls back to English.
    const char* answer;
  } cases[] = {{"en-US", "English", "English"}, {"id-ID", "Indonesian", "Indonesian"}, {"id-id", "English", "English"}};
  for (const auto& c : cases) {
    settings.set_installer_locale(c.locale);
    const auto answer = settings.call("assistant_get");
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::Json) << c.locale;
    EXPECT_EQ(answer.body, config_json({{"sourceLanguage", c.source}, {"answerLanguage", c.answer}}).dump())
        << c.locale;
  }
  // Reading must not store the default, or a later change of locale would have no effect.
  EXPECT_FALSE(settings.setting("assistant_config"));
}

TEST_F(AssistantCommands, StoredValueIsReadAsItIsWithDefaultsForMissingKeys) {
  settings.set_installer_locale("id-ID");
  settings.db.exec(
      R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"answerLength":"detailed","theme":"dark"}'))");
  // The locale is id-ID, yet the missing languages come out as English: once a value is stored,
  // gaps are filled with the fixed defaults. The unknown "theme" key is left out of the answer.
  EXPECT_EQ(settings.call("assistant_get").body, config_json({{"answerLength", "detailed"}}).dump());

  const auto invalid = failure(R"({"code":"PreferencesInvalid","messageId":"error.preferences_invalid"})");
  // Broken in four ways: no JSON, a mode in the wrong letter case, a setupVersion of 256, and a
  // repeated key.
  for (const auto* stored :
       {"not json", R"({"mode":"Meeting"})", R"({"setupVersion":256})", R"({"mode":"meeting","mode":"casual"})"}) {
    settings.db.exec("UPDATE settings SET value = '" + std::string(stored) + "' WHERE key = 'assistant_config'");
    EXPECT_EQ(settings.call("assistant_get"), invalid) << stored;
    // A save loads the stored value first, so it fails the same way and stores nothing.
    EXPECT_EQ(settings.call("assistant_save", {{"config", config_json({})}}), invalid) << stored;
    EXPECT_EQ(settings.setting("assistant_config"), stored);
  }
}

TEST_F(AssistantCommands, SaveWithoutSessionStoresCompactlyAndTellsEveryPage) {
  auto config = config_json({{"mode", "meeting"}, {"generationLimit", 25}});
  // An unknown key does not make the save fail; it is missing from the answer and from the stored
  // text.
  config["theme"] = "dark";
  const auto stored_config = config_json({{"mode", "meeting"}, {"generationLimit", 25}});
  EXPECT_EQ(settings.call("assistant_save", {{"config", config}}), stored_answer(stored_config));

  const std::string stored = stored_config.dump();
  EXPECT_EQ(settings.setting("assistant_config"), stored);
  ASSERT_EQ(settings.events("assistant-config").size(), 1u);
  EXPECT_EQ(settings.events("assistant-config")[0].dump(), stored);
  // The generation limit is also part of the session metrics, so a save sends these too, even
  // without a session.
  const auto metrics = settings.events("copilot-event");
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics[0]["type"], "sessionMetrics");
  EXPECT_EQ(metrics[0]["payload"]["metrics"]["generationLimit"], 25);
  EXPECT_EQ(settings.call("assistant_get").body, stored);
}

TEST_F(AssistantCommands, RefusedSaveStoresNothing) {
  // "Kotlin" can be read as a configuration and fails the check, which is a Failure with a code.
  // "Meeting" is no known mode, so the argument cannot be read at all and the call is a Rejection.
  EXPECT_EQ(settings.call("assistant_save", {{"config", config_json({{"codingLanguage", "Kotlin"}})}}),
            failure(R"({"code":"Validation","messageId":"error.preferences_invalid"})"));
  EXPECT_EQ(settings.call("assistant_save", {{"config", config_json({{"mode", "Meeting"}})}}).kind,
            CommandAnswer::Kind::Rejection);
  EXPECT_FALSE(settings.setting("assistant_config"));
  // Neither refusal may send an event, or the pages would show a configuration that was not
  // stored.
  EXPECT_TRUE(settings.app->events().empty());
}

TEST_F(AssistantCommands, DuringASessionOnlyLanguagesAndAnswerShapeMayChange) {
  // Keeps the receiving end alive for the whole test; it is read below to see what the save sent.
  auto session = settings.start_session();
  const struct {
    nlohmann::ordered_json changes;
    bool allowed;
  } cases[] = {
      {nlohmann::ordered_json::object(), true},
      {{{"answerLanguage", "Indonesian"}, {"answerLength", "concise"}}, true},
      {{{"translations", true}, {"transcriptionTerms", {"Kubernetes"}}}, true},
      {{{"mode", "technical"}}, false},
      {{{"accessMode", "managedPreview"}}, false},
      {{{"profileId", "p1"}}, false},
      {{{"interviewPlanId", "plan"}}, false},
  };
  for (const auto& c : cases) {
    const auto config = config_json(c.changes);
    // The cases share one database, so a refused save must leave the value of the last allowed
    // case, not an empty setting.
    const auto before = settings.setting("assistant_config");
    const auto answer = settings.call("assistant_save", {{"config", config}});
    if (c.allowed) {
      EXPECT_EQ(answer, stored_answer(config)) << c.changes;
      EXPECT_EQ(settings.setting("assistant_config"), config.dump());
      // No waiting is needed: the command is in the channel before the save answers.
      auto sent = session.try_recv();
      ASSERT_TRUE(sent) << c.changes;
      const auto* update = std::get_if<session::SessionCommand::UpdateConfig>(&sent->message);
      ASSERT_NE(update, nullptr);
      EXPECT_EQ(records::to_json_text(update->config), config.dump());
    } else {
      EXPECT_EQ(answer, failure(kSessionActiveFeatures)) << c.changes;
      EXPECT_EQ(settings.setting("assistant_config"), before);
      EXPECT_FALSE(session.try_recv());
    }
  }
}

TEST_F(AssistantCommands, FinalSummaryInProgressRefusesEverySave) {
  // No session is started here; the finalizing flag alone refuses the save, even one that changes
  // nothing.
  settings.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(
      settings.call("assistant_save", {{"config", config_json({})}}),
      failure(
          R"({"code":"SessionActive","messageId":"error.session_active","details":"Tunggu ringkasan akhir selesai sebelum mengubah pengaturan AI."})"));
  EXPECT_FALSE(settings.setting("assistant_config"));
}

// The save waits for room while holding the sender slot; the session's own
// tasks, with their own sender clones, go on meanwhile, and the configuration
// arrives after everything queued before it.
TEST_F(AssistantCommands, SaveWaitsForRoomInAFullChannelWithoutBlockingTheSession) {
  auto session = settings.start_session();
  // Copies the sender out and releases the slot at the end of the statement. Holding the slot any
  // longer would keep the save below from taking it.
  const session::SessionCommandSender own_sender = settings.sessions->command_sender.lock()->value();
  for (std::size_t i = 0; i < session::kSessionCommandCapacity; ++i) {
    ASSERT_TRUE(own_sender.try_send(session::SessionCommand::ForceAnswer{}));
  }
  const auto config = config_json({{"answerLanguage", "Indonesian"}});
  // Needs its own thread, because the call does not return until this test makes room in the
  // channel.
  auto save = std::async(std::launch::async, [&] { return settings.call("assistant_save", {{"config", config}}); });
  // The event shows that the save is under way on its thread; without this wait the checks below
  // could run before it had begun.
  ASSERT_TRUE(settings.app->wait_for_events("copilot-event", 1));

  // A session task: its own clone refuses at once instead of waiting, and its
  // metrics update goes through.
  EXPECT_EQ(own_sender.try_send(session::SessionCommand::ForceAnswer{}), unexpected(rt::SendError::Full));
  const session::SessionEventContext context{settings.app, "session-1", settings.sessions->status};
  EXPECT_TRUE(session::update_own_session_metrics(context, [](session::SessionMetrics& m) { m.sttCompleted = 1; }));
  // A wait of zero only asks whether the save has finished; it must not have, as nothing has been
  // received yet.
  EXPECT_EQ(save.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // The first recv lets the save's command in, but behind the remaining ones. Exactly
  // kSessionCommandCapacity answers come first, since the extra try_send above was refused and
  // queued nothing.
  for (std::size_t i = 0; i < session::kSessionCommandCapacity; ++i) {
    auto queued = session.recv();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(std::holds_alternative<session::SessionCommand::ForceAnswer>(queued->message));
  }
  auto update = session.recv();
  ASSERT_TRUE(update);
  EXPECT_TRUE(std::holds_alternative<session::SessionCommand::UpdateConfig>(update->message));
  EXPECT_EQ(save.get(), stored_answer(config));
  EXPECT_EQ(settings.events("assistant-config").size(), 1u);
}

TEST_F(AssistantCommands, SaveStandsWhenTheSessionEndedMeanwhile) {
  { auto ended = settings.start_session(); }  // the orchestrator is gone: the channel is closed
  const auto config = config_json({{"answerStyle", "direct"}});
  // Nobody can receive the update any more, but the value is already stored, so the save reports
  // success instead of an error.
  EXPECT_EQ(settings.call("assistant_save", {{"config", config}}), stored_answer(config));
  EXPECT_EQ(settings.setting("assistant_config"), config.dump());
  ASSERT_EQ(settings.events("assistant-config").size(), 1u);
  EXPECT_EQ(settings.events("assistant-config")[0].dump(), config.dump());
}

}  // namespace
}  // namespace parlune::assistant
