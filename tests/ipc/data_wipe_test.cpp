/*
 * Runs the data_wipe command on a seeded database, an in-memory key store and a recorded event
 * list, and checks what is left. The database and the two keys are removed independently, and the
 * answer is null or names the parts that stayed. The guide, metrics and shortcut resets belong to
 * a successful database part. A live or finalizing session refuses the command with the data still
 * in place. Failures are produced with a trigger in the database and with key removals that are
 * made to fail.
 */
#include "ipc/data_wipe_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "guide/guide_state.h"
#include "os/hotkey_bindings.h"
#include "os/hotkeys.h"
#include "secrets/api_keys.h"
#include "support/db_seed.h"
#include "support/settings_app.h"

namespace parlune::ipc {
namespace {

using nlohmann::json;
using Operation = platform::MemoryCredentialStore::Operation;
using secrets::ProviderId;

// A word that would not turn up by chance, so finding its bytes in the database file means that
// message text was left behind.
constexpr const char* kMarker = "zebrapelangimarker";

// The arguments are "dihapus" (deleted) or "belum dihapus" (not yet deleted). ordered_json keeps
// the keys in the order written, which matters because answers are compared as text.
std::string partial(const char* local, const char* main, const char* free) {
  return nlohmann::ordered_json{{"code", "PartialWipe"},
                                {"messageId", "error.data_wipe_partial"},
                                {"details", std::string("Penghapusan belum lengkap. Data lokal: ") + local +
                                                "; key API utama: " + main + "; key API kuota gratis: " + free +
                                                ". Coba hapus data lagi untuk menyelesaikan bagian yang tersisa."}}
      .dump();
}

// Binary mode keeps the bytes as stored. A file that does not exist gives an empty string, so an
// absent log counts as free of the marker.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DataWipe : public ::testing::Test {
 protected:
  // Puts at least one row into each of the four tables that rows() counts and stores both keys, so
  // a wipe that skips one of them is noticed.
  void SetUp() override {
    test::seed_profile(app.db, "p");
    test::seed_session(app.db, "s", "p");
    test::seed_message(app.db, "s", 1, "interviewer", std::string("kata ") + kMarker);
    app.db.exec("INSERT INTO settings(key, value) VALUES ('app_preferences', '{}')");
    app.store_key(ProviderId::openAi);
    app.store_key(ProviderId::groq);
  }
  std::string wipe() { return app.call("data_wipe").body; }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& event : app.app->events()) names.push_back(event.name);
    return names;
  }
  // The four counts are added up, so 0 means that all four tables are empty.
  std::int64_t rows() const {
    return app.db.scalar(
        "SELECT (SELECT COUNT(*) FROM profiles) + (SELECT COUNT(*) FROM sessions) + "
        "(SELECT COUNT(*) FROM messages) + (SELECT COUNT(*) FROM settings)");
  }
  bool key_stored(ProviderId provider) const {
    return app.store->stored(secrets::kServiceName, secrets::credential_user_name(provider)).has_value();
  }
  void fail_removal(ProviderId provider) {
    app.store->fail(Operation::Remove, secrets::kServiceName, secrets::credential_user_name(provider), "locked");
  }

  test::SettingsApp app;
};

TEST_F(DataWipe, EmptiesEverythingAndResetsWhatFollows) {
  // The largest unsigned 32-bit value: the wipe must leave it there and not let it wrap round to
  // 0.
  app.guide->progress.lock()->revision = 4294967295u;
  // A measured value, a registered shortcut and empty bindings all differ from the state expected
  // after the wipe, so each reset can be seen.
  app.sessions->status->lock()->metrics.sttP50Ms = 120;
  (void)app.app->memory().shortcuts.register_shortcut({platform::kControl, "KeyQ"});
  *app.sessions->bindings.lock() = {};

  EXPECT_EQ(wipe(), "null");
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(key_stored(ProviderId::openAi));
  EXPECT_FALSE(key_stored(ProviderId::groq));
  // The order is checked too: the notice that the data was wiped comes last, after those for keys,
  // account and guide.
  EXPECT_EQ(event_names(),
            (std::vector<std::string>{"credentials-changed", "account-changed", "guide-progress", "copilot-event"}));
  EXPECT_EQ(app.events("account-changed")[0], "*");
  EXPECT_EQ(app.events("copilot-event")[0].dump(), R"({"type":"uiAction","payload":{"action":"dataWiped"}})");
  EXPECT_EQ(app.guide->progress.lock()->revision, 4294967295u);
  EXPECT_FALSE(app.sessions->status->lock()->metrics.sttP50Ms);
  EXPECT_EQ(*app.sessions->bindings.lock(), os::default_hotkey_bindings());
  EXPECT_FALSE(app.app->memory().shortcuts.is_registered({platform::kControl, "KeyQ"}));

  // No trace of the transcript is left readable in the file or its log.
  for (const auto* suffix : {"", "-wal"}) {
    // SQLite's write-ahead log is a second file that can still hold old pages after a delete, so
    // both are searched.
    const auto bytes = file_bytes(app.db.path().string() + suffix);
    EXPECT_EQ(bytes.find(kMarker), std::string::npos) << suffix;
  }
  // A second wipe finds nothing and succeeds again.
  EXPECT_EQ(wipe(), "null");
}

TEST_F(DataWipe, KeysTheStoreKeepsAreNamedInTheAnswer) {
  const struct {
    std::vector<ProviderId> failing;
    std::string answer;
  } cases[] = {
      {{ProviderId::groq}, partial("dihapus", "dihapus", "belum dihapus")},
      {{ProviderId::openAi}, partial("dihapus", "belum dihapus", "dihapus")},
      {{ProviderId::openAi, ProviderId::groq}, partial("dihapus", "belum dihapus", "belum dihapus")},
  };
  for (const auto& c : cases) {
    for (auto provider : c.failing) fail_removal(provider);
    // The first round already removed the openAi key, yet the second must report it as not
    // deleted. The answer follows the outcome of the removal, not whether a key was there.
    EXPECT_EQ(wipe(), c.answer);
    EXPECT_EQ(rows(), 0);
    for (auto provider : {ProviderId::openAi, ProviderId::groq}) {
      // Lifts both failures, including one that was not set, so the next round starts with just
      // its own.
      app.store->stop_failing(Operation::Remove, secrets::kServiceName, secrets::credential_user_name(provider));
    }
  }
  // The database part went each time, so every reset ran.
  EXPECT_EQ(app.events("copilot-event").size(), 3u);
}

TEST_F(DataWipe, AFailedStatementKeepsAllRowsWhileKeysStillGo) {
  // The trigger aborts the delete from settings. As rows() must not change, deletes made in other
  // tables before it have to be rolled back as well.
  app.db.exec("CREATE TRIGGER keep_settings BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'kept'); END");
  const auto before = rows();
  const auto revision = app.guide->progress.lock()->revision;
  EXPECT_EQ(wipe(), partial("belum dihapus", "dihapus", "dihapus"));
  EXPECT_EQ(rows(), before);
  EXPECT_FALSE(key_stored(ProviderId::openAi));
  // The key removals are announced, but the guide and wipe events are missing because the database
  // part failed.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"credentials-changed", "account-changed"}));
  EXPECT_EQ(app.guide->progress.lock()->revision, revision);
}

TEST_F(DataWipe, ALiveOrFinalizingSessionStopsIt) {
  const auto refusal =
      R"({"code":"SessionActive","messageId":"error.session_active","details":"End the active session before deleting data."})";
  {
    // This block covers the live session. The active id is cleared after it, so the second refusal
    // rests on the finalizing flag.
    auto receiver = app.start_session("s");
    EXPECT_EQ(wipe(), refusal);
  }
  *app.sessions->active_session_id.lock() = std::nullopt;
  app.sessions->status->lock()->metrics.finalizing = true;
  EXPECT_EQ(wipe(), refusal);
  EXPECT_TRUE(key_stored(ProviderId::groq));
  EXPECT_GT(rows(), 0);
  EXPECT_TRUE(app.app->events().empty());
}

TEST(PartialWipeError, NoneWhenEveryPartWent) {
  // One part left over is enough for PartialWipe; with none left there is no error.
  EXPECT_FALSE(partial_wipe_error(true, true, true));
  EXPECT_EQ(partial_wipe_error(false, true, true)->kind, lib::ErrorKind::PartialWipe);
}

}  // namespace
}  // namespace parlune::ipc
