// What a sign-out stops first: the work running on the user's account, by
// access mode, with a live session's stored end deciding whether it goes on.
#include <gtest/gtest.h>

#include "account/account_session.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "job_analysis/analysis_work.h"
#include "research/research_state.h"
#include "support/fake_managed_service.h"
#include "support/settings_app.h"

namespace parlune::account {
namespace {

constexpr const char* kSessionId = "session-1";

// The service comes from a base class and is therefore up before the members, one of which signs
// in to it while it is being initialised.
class SignOutWork : protected test::WithManagedService, public ::testing::Test {
 protected:
  // An analysis, an AI history update, a research and a live session with its
  // open row, all running.
  struct Running {
    // These tokens share their cancelled state with the copies handed to the app, so a test sees a
    // stop here without asking the app.
    rt::CancellationToken analysis;
    rt::CancellationToken history;
    rt::CancellationToken research;
    session::SessionCommandReceiver session;
    std::vector<lib::WorkEntry> entries;  // each job in the app's background work
  };

  void SetUp() override {
    // The app gets the same objects the fixture holds, so commands act on this account and this
    // research slot.
    app.app->states().add(account);
    app.app->states().add(research);
    // The session created in start_work belongs to profile "p", so that profile is stored first.
    ASSERT_TRUE(
        db::save_profile(app.db.repo(), profile::Profile{"p", "Rina", "", "", "", "", "", "", "", "", "", 1, 1}));
  }
  // Writes the stored setting directly; "ownKey" becomes {"accessMode":"ownKey"}. The mode is
  // pasted into the SQL as it is, so it must not contain quotes.
  void use_access(const std::string& mode) {
    app.db.exec("INSERT OR REPLACE INTO settings(key, value) VALUES ('assistant_config', '{\"accessMode\":\"" + mode +
                "\"}')");
  }
  // Puts each job where a sign-out looks for it, then enters it in the background work. The
  // analysis is claimed through its own function, while the history and research tokens are placed
  // in their slots by hand. The caller keeps the result until its checks are done.
  Running start_work() {
    auto analysis = job_analysis::claim_analysis_work(*app.analysis_work, "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_TRUE(analysis);
    const rt::CancellationToken history;
    *app.history_work->job.lock() = history;
    const rt::CancellationToken researching;
    *research->running.lock() = researching;
    // The open row comes before the live session of the same id, so there is a stored row whose
    // end can be written.
    EXPECT_TRUE(db::create_session(app.db.repo(), kSessionId, "p", "Wawancara", true, 1, std::nullopt));
    std::vector<lib::WorkEntry> entries;
    entries.push_back(app.background->enter(lib::WorkKind::jobAnalysis, *analysis));
    entries.push_back(app.background->enter(lib::WorkKind::historyUpdate, history));
    entries.push_back(app.background->enter(lib::WorkKind::companyResearch, researching));
    return Running{*analysis, history, researching, app.start_session(kSessionId), std::move(entries)};
  }
  // True only for a row that was read, was found and has an end; a failed read or a missing row
  // gives false.
  bool session_ended() {
    auto row = db::get_session(app.db.repo(), kSessionId);
    return row && *row && (*row)->endedAt.has_value();
  }
  // Asks the credential store and not the account state, so it tells whether the sign-in is still
  // kept.
  bool signed_in() { return app.store->stored(kSessionService, kSessionUser).has_value(); }

  // Declared before the account, whose initialiser uses the app's store; members are initialised
  // in this order.
  test::SettingsApp app;
  std::shared_ptr<AccountState> account = test::signed_in_account(service, app.store);
  std::shared_ptr<research::ResearchState> research = std::make_shared<research::ResearchState>();
};

TEST_F(SignOutWork, TheOwnKeyStopsOnlyTheAnalysis) {
  use_access("ownKey");
  const auto running = start_work();
  EXPECT_EQ(app.call("account_logout").body, "true");
  EXPECT_TRUE(running.analysis.is_cancelled());
  // With the user's own key, the history update and the research do not depend on the account, so
  // signing out leaves them running.
  EXPECT_FALSE(running.history.is_cancelled());
  EXPECT_FALSE(running.research.is_cancelled());
  EXPECT_EQ(*app.sessions->active_session_id.lock(), kSessionId);  // the own key's session goes on
  EXPECT_FALSE(session_ended());
  EXPECT_FALSE(signed_in());
}

TEST_F(SignOutWork, TheServiceStopsEverythingAndEndsTheSessionFirst) {
  use_access("managedPreview");
  const auto running = start_work();
  EXPECT_EQ(app.call("account_logout").body, "true");
  EXPECT_TRUE(running.analysis.is_cancelled());
  EXPECT_TRUE(running.history.is_cancelled());
  EXPECT_TRUE(running.research.is_cancelled());
  EXPECT_FALSE(app.sessions->active_session_id.lock()->has_value());
  EXPECT_TRUE(session_ended());
  EXPECT_FALSE(signed_in());
  // One request, so the service is told about the sign-out once.
  EXPECT_EQ(service.requests("/v1/auth/logout").size(), 1u);
}

TEST_F(SignOutWork, AnUnreadableConfigurationStillStopsTheAnalysisAndNothingElse) {
  // The JSON breaks off after the key, so the access mode cannot be read.
  app.db.exec(R"(INSERT OR REPLACE INTO settings(key, value) VALUES ('assistant_config', '{"accessMode":'))");
  const auto running = start_work();
  EXPECT_EQ(app.call("account_logout").body,
            R"({"code":"PreferencesInvalid","messageId":"error.preferences_invalid"})");
  // The analysis stops in both access modes, so it can be cancelled without knowing the mode. The
  // rest depends on the mode and stays untouched, and the sign-out ends with the error.
  EXPECT_TRUE(running.analysis.is_cancelled());
  EXPECT_FALSE(running.history.is_cancelled());
  EXPECT_FALSE(running.research.is_cancelled());
  EXPECT_FALSE(session_ended());
  EXPECT_TRUE(signed_in());
}

TEST_F(SignOutWork, AnEndThatCannotBeStoredKeepsTheUserSignedIn) {
  use_access("managedPreview");
  const auto running = start_work();
  // Updates of the sessions table now fail while reads still work, so the end cannot be written
  // but the row can be examined. Added after start_work so that the setup runs without it.
  app.db.exec("CREATE TRIGGER no_end BEFORE UPDATE ON sessions BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const auto answered = app.call("account_logout");
  EXPECT_EQ(answered.kind, platform::CommandAnswer::Kind::Failure) << answered.body;
  // These jobs were cancelled before the end failed to be stored, and they stay cancelled although
  // the sign-out did not happen.
  EXPECT_TRUE(running.history.is_cancelled());
  EXPECT_TRUE(running.research.is_cancelled());
  EXPECT_TRUE(signed_in());
  // No logout request and no event: storing the end comes before both, so a failure there leaves
  // the account as it was on either side.
  EXPECT_TRUE(service.requests("/v1/auth/logout").empty());
  EXPECT_TRUE(app.events("account-changed").empty());
}

}  // namespace
}  // namespace parlune::account
