// The update check and installation against a loopback HTTPS update site that
// speaks the real format, with releases signed at test time by the minisign CLI.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
#include <thread>

#include "app_session/app_session_state.h"
#include "base/private_file.h"
#include "lib/app_config.h"
#include "lib/command_registry.h"
#include "support/fake_update_site.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "updates/update_check.h"
#include "updates/update_commands.h"
#include "updates/update_install.h"
#include "updates/update_texts.h"

namespace parlune::updates {
namespace {

using test::SiteAnswer;

// Joins a test app, a loopback update site and a fresh UpdateState. check() blocks and returns the
// resulting status, while install() returns as soon as the work has started, so tests follow an
// installation through the update events that the app records, read with wait_for() and cursor.
// The installer records its starts and shut_down sets a flag, so a whole installation can run
// without ending the test program.
class UpdateCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->set_app_data_folder(folder.path() / "data");
    std::filesystem::create_directories(folder.path() / "data");
    // The site's own certificate is the trusted CA here, so HTTPS to the loopback origin can be
    // verified. start_delay is read at this point, which means a derived fixture has to change it
    // before SetUp runs, in its constructor.
    UpdateSettings settings{.config_document = std::string(lib::application_configuration_document()),
                            .origin = site.origin(),
                            .limits = {.start_delay = start_delay},
                            .trusted_ca_pem = site.certificate_pem(),
                            .shut_down = [this](lib::AppHandle&) { shut_down = true; }};
    state = std::make_shared<UpdateState>(std::move(settings));
    app->states().add(state);
    app->states().add(sessions);
    // The installer is added as its platform::UpdateInstaller interface, while starts() and
    // fail_with() go to the same object through app->memory().
    app->states().add(std::static_pointer_cast<platform::UpdateInstaller>(app->memory().update_installer));
    register_update_commands(commands);
  }

  // A handed-over install ends by calling shut_down, which writes into this
  // fixture: the test waits for that call, so the task never outlives it.
  void TearDown() override {
    // state is still null if SetUp ended before creating it. In phases other than installing there
    // is no shut_down call to wait for.
    if (!state || status().phase != UpdatePhase::installing) return;
    // The wait polls each millisecond and gives up after 60 seconds, so a hand-over that hangs
    // shows up as a failed expectation instead of a stuck test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shut_down.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(shut_down.load()) << "the handed-over install did not end";
  }

  // The default version is one step above 0.2.51, the version the test app reports as its own, so
  // a plain publish() gives a release that a check should offer.
  test::SiteRelease publish(const std::string& version = "0.2.52", test::ReleaseOptions options = {}) {
    return site.publish(folder.path() / "release", version, options);
  }
  // A check counts as manual unless automatic is passed as true; the difference shows in whether a
  // start-up notice becomes pending.
  UpdateStatus check(bool automatic = false) { return check_for_update(*app, *state, automatic); }
  // Copies the status while the temporary lock is still held, so the caller can read it while an
  // installation goes on changing the record.
  UpdateStatus status() { return state->record.lock()->status; }
  // Lists the phases of all update events so far, oldest first. Its length is also the position
  // from which install() starts reading.
  std::vector<std::string> phases() {
    std::vector<std::string> seen;
    for (const auto& event : app->events()) {
      if (event.name == kUpdateEvent) seen.push_back(event.payload["phase"].get<std::string>());
    }
    return seen;
  }
  // The status of the next event whose phase is one of these.
  nlohmann::ordered_json wait_for(std::set<std::string> wanted) {
    // Takes one update event per turn, at index cursor, and moves on even when its phase is not
    // wanted, so skipped events are not seen again by later waits. With cursor at 2 it waits until
    // three update events exist, then reads updates[2]. The 60 seconds apply to each event, not to
    // the whole wait.
    while (true) {
      if (!app->wait_for_events(kUpdateEvent, cursor + 1, std::chrono::seconds(60))) {
        ADD_FAILURE() << "no update event in time";
        return {};
      }
      std::vector<nlohmann::ordered_json> updates;
      for (const auto& event : app->events()) {
        if (event.name == kUpdateEvent) updates.push_back(event.payload);
      }
      const auto payload = updates[cursor++];
      if (wanted.contains(payload["phase"].get<std::string>())) return payload;
    }
  }
  // Later waits see only what follows.
  Result<void, lib::AppError> install() {
    // The cursor has to be set before the installation starts: set afterwards, it could already
    // count events of the new task and a wait would miss them. After a single successful check it
    // becomes 2, past "checking" and "available".
    cursor = phases().size();
    return start_update_install(*app, *state);
  }
  std::vector<platform::RecordingUpdateInstaller::Start> starts() { return app->memory().update_installer->starts(); }

  // Zero lets the automatic check run at once. DelayedUpdateCheckTest raises it.
  std::chrono::milliseconds start_delay{0};
  test::TempDir folder;
  test::FakeUpdateSite site;
  // Must stay above sessions, whose initialiser takes this pointer; members are initialised in the
  // order of declaration.
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<app_session::AppSessionState> sessions = std::make_shared<app_session::AppSessionState>(app);
  std::shared_ptr<UpdateState> state;
  lib::CommandRegistry commands;
  // Atomic because the installation task sets it while the test thread polls it.
  std::atomic<bool> shut_down = false;
  // Index, counted among update events alone, of the next one that wait_for() will read.
  std::size_t cursor = 0;
};

// The plain successful path. The event list is compared as a whole, so an extra or repeated phase
// would fail it, and the manifest must have been fetched with a single GET.
TEST_F(UpdateCycleTest, ANewerSignedReleaseIsOfferedWithItsNotes) {
  const auto release = publish();
  const auto found = check();
  EXPECT_EQ(found.phase, UpdatePhase::available);
  EXPECT_EQ(found.availableVersion, "0.2.52");
  EXPECT_EQ(found.notes, "Perbaikan kecil.");
  EXPECT_EQ(found.currentVersion, "0.2.51");
  EXPECT_EQ(phases(), (std::vector<std::string>{"checking", "available"}));
  const auto sent = site.requests(test::kManifestPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
}

TEST_F(UpdateCycleTest, TheAutomaticCheckRunsAfterItsDelay) {
  const auto release = publish();
  // spawn_update_check returns a handle to the background work, so waiting on it makes the status
  // below the final one.
  ASSERT_TRUE(spawn_update_check(*app).wait_for(std::chrono::seconds(30)));
  EXPECT_EQ(status().phase, UpdatePhase::available);
  // An automatic find leaves a notice pending, which the updates_claim_notice command can later
  // claim.
  EXPECT_TRUE(state->record.lock()->notice_pending);
}

// The base members are initialised before this constructor body runs, and SetUp runs after it, so
// the one-minute delay reaches the settings.
class DelayedUpdateCheckTest : public UpdateCycleTest {
 protected:
  DelayedUpdateCheckTest() { start_delay = std::chrono::minutes(1); }
};

TEST_F(DelayedUpdateCheckTest, TheProgramEndingWithinTheDelayEndsTheCheckUnsent) {
  const auto release = publish();
  const auto automatic = spawn_update_check(*app);
  // Ends the delay early. The wait below allows 10 seconds, well under the minute, so it succeeds
  // only if the delay was really cut short. With no request and no event, the check ended before
  // it even reported "checking".
  end_update_work(*state);
  EXPECT_TRUE(automatic.wait_for(std::chrono::seconds(10)));  // the exit does not wait out the minute
  EXPECT_TRUE(site.requests(test::kManifestPath).empty());
  EXPECT_TRUE(phases().empty());
}

// Runs a table of manifest answers through one UpdateState. The state carries over between cases,
// so their order matters: the release found by "64000 bytes" is still there when "same version"
// runs, and that case shows that a current answer clears it.
TEST_F(UpdateCycleTest, ManifestAnswersGiveTheirPhase) {
  const auto release = publish();
  const auto newer = site.manifest(release);
  // Trailing spaces leave the JSON valid, so the length alone decides the outcome. size must be no
  // smaller than the dumped manifest, because the subtraction is unsigned and would wrap.
  auto padded = [&](std::size_t size) {
    auto text = newer.dump();
    text.append(size - text.size(), ' ');
    return text;
  };
  // Works on a copy of the good manifest and changes one place in it. A JSON pointer to a key that
  // does not exist yet creates it, which is how the "windows-x86_64-nsis" entry gets added.
  auto with = [&](const char* pointer, nlohmann::json value) {
    auto manifest = newer;
    manifest[nlohmann::json::json_pointer(pointer)] = std::move(value);
    return manifest;
  };
  // Sets the version the app already runs. Applied to a manifest that is also broken elsewhere, it
  // shows that the other fields are not judged once the version is not newer.
  auto older = [&](nlohmann::json manifest) {
    manifest["version"] = "0.2.51";
    return manifest;
  };
  auto without_download = newer;
  without_download.erase("download");
  const std::string url = site.origin() + test::FakeUpdateSite::installer_path("0.2.52");
  // The same digest with its letters a to f in upper case, built by a lambda that is called on the
  // spot so the result can be const.
  const std::string upper_case = [&] {
    auto digest = release.sha256;
    std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
    return digest;
  }();
  struct Case {
    std::string name;
    SiteAnswer answer;
    UpdatePhase phase;
  };
  auto json = [](const nlohmann::json& manifest) {
    return SiteAnswer{.body = manifest.dump(), .content_type = "application/json"};
  };
  // 204 and 404 mean there is no update, while a 500 is an error even with a good manifest as its
  // body. Limits are tested on both sides: 64000 bytes pass and 64001 fail, sent chunked so that
  // no length is announced. In "nsis entry first" the good windows-x86_64 entry is still present,
  // yet the bad URL of the nsis entry decides. A pre-release or build suffix is an error, not
  // merely "not newer". substr(1) drops one digit, leaving 63.
  const std::vector<Case> cases = {
      {"204", {.status = 204}, UpdatePhase::current},
      {"404", {.status = 404}, UpdatePhase::current},
      {"500", {.status = 500, .body = newer.dump()}, UpdatePhase::error},
      {"301", {.status = 301, .location = site.origin() + "/elsewhere.json"}, UpdatePhase::error},
      {"302", {.status = 302, .location = site.origin() + "/elsewhere.json"}, UpdatePhase::error},
      {"64000 bytes", {.body = padded(64000)}, UpdatePhase::available},
      {"64001 bytes chunked", {.body = padded(64001), .chunked = true, .piece = 1000}, UpdatePhase::error},
      {"not JSON", {.body = "{\"version\":"}, UpdatePhase::error},
      {"duplicate key", {.body = R"({"version":"0.2.52","version":"0.2.52"})"}, UpdatePhase::error},
      {"same version", json(older(newer)), UpdatePhase::current},
      {"older version", json(with("/version", "0.1.99")), UpdatePhase::current},
      {"top-level url",
       json({{"version", "0.2.52"},
             {"url", url},
             {"signature", newer["platforms"]["windows-x86_64"]["signature"]},
             {"download", newer["download"]}}),
       UpdatePhase::available},
      {"nsis entry first", json(with("/platforms/windows-x86_64-nsis", {{"url", url + "x"}, {"signature", "s"}})),
       UpdatePhase::error},
      {"no platform entry", json(with("/platforms", nlohmann::json::object())), UpdatePhase::error},
      {"pre-release", json(with("/version", "0.2.52-rc.1")), UpdatePhase::error},
      {"build part", json(with("/version", "0.2.52+7")), UpdatePhase::error},
      {"other url", json(with("/platforms/windows-x86_64/url", url + "?")), UpdatePhase::error},
      {"63-byte signature", json(with("/platforms/windows-x86_64/signature", std::string(63, 'A'))),
       UpdatePhase::error},
      {"63-digit sha256", json(with("/download/sha256", release.sha256.substr(1))), UpdatePhase::error},
      {"non-hex sha256", json(with("/download/sha256", "g" + release.sha256.substr(1))), UpdatePhase::error},
      {"upper-case sha256", json(with("/download/sha256", upper_case)), UpdatePhase::available},
      {"size 0", json(with("/download/size", 0)), UpdatePhase::error},
      {"size above the limit", json(with("/download/size", 26214401)), UpdatePhase::error},
      {"negative size", json(with("/download/size", -1)), UpdatePhase::error},
      {"no download", json(without_download), UpdatePhase::error},
      {"no download, not newer", json(older(without_download)), UpdatePhase::current},
      {"bad url, not newer", json(older(with("/platforms/windows-x86_64/url", "x"))), UpdatePhase::current},
  };
  for (const auto& c : cases) {
    site.answer(test::kManifestPath, c.answer);
    const auto outcome = check();
    EXPECT_EQ(outcome.phase, c.phase) << c.name;
    // The result must show no trace of a release that an earlier case found, neither in the status
    // nor in the record.
    if (c.phase == UpdatePhase::current) {
      EXPECT_EQ(outcome.availableVersion, std::nullopt) << c.name;
      EXPECT_EQ(outcome.notes, "") << c.name;
      EXPECT_FALSE(state->record.lock()->release) << c.name;
    }
    // Whatever went wrong, the user sees the same general message.
    if (c.phase == UpdatePhase::error) {
      EXPECT_EQ(outcome.message, texts::kCheckFailed) << c.name;
    }
  }
  // The 301 and 302 cases pointed here, so an empty list shows that redirects were not followed.
  EXPECT_TRUE(site.requests("/elsewhere.json").empty());
}

// The phase turns to error, but the version, the notes and the stored release from the first check
// survive, so a passing server fault does not withdraw an offer already made.
TEST_F(UpdateCycleTest, AFailedCheckKeepsTheReleaseFoundBefore) {
  publish();
  ASSERT_EQ(check().phase, UpdatePhase::available);
  site.answer(test::kManifestPath, {.status = 503});
  const auto failed = check();
  EXPECT_EQ(failed.phase, UpdatePhase::error);
  EXPECT_EQ(failed.availableVersion, "0.2.52");
  EXPECT_EQ(failed.notes, "Perbaikan kecil.");
  EXPECT_TRUE(state->record.lock()->release);
}

TEST_F(UpdateCycleTest, AnAnnouncedOversizeFailsBeforeAnyByteAndAHeldCheckIsNotRepeated) {
  // One byte of body is sent but 64001 are announced, one more than the limit. The connection
  // stays open, so a check that waited for the body would not end by itself here.
  site.answer(test::kManifestPath, {.body = "{", .content_length = 64001, .hold = true});
  // The rest of the body is held back: the check ends on the announcement alone.
  EXPECT_EQ(check().phase, UpdatePhase::error);
  site.wait_for_held()->drop();

  // 100 bytes are within the limit, so this check stays in progress for as long as the site holds
  // the rest back.
  site.answer(test::kManifestPath,
              {.body = "{", .content_type = "application/json", .content_length = 100, .hold = true});
  // A check blocks its caller, so the held one needs a thread of its own.
  std::thread running([&] { (void)check(); });
  // Returns once the site is holding the request, which guarantees that the second check meets the
  // first while it is still running.
  auto feed = site.wait_for_held();
  const auto second = check();
  EXPECT_EQ(second.phase, UpdatePhase::checking);
  // One request came from the oversize check and one from the held check; the second call added
  // none and just returned the running phase.
  EXPECT_EQ(site.requests(test::kManifestPath).size(), 2u);
  // Dropping the connection leaves the body at 1 of 100 bytes, so the first check fails. The join
  // has to come before status() is read, or the phase could still be checking.
  feed->drop();
  running.join();
  EXPECT_EQ(status().phase, UpdatePhase::error);
}

TEST_F(UpdateCycleTest, NotesAreCutAtFourThousandCharacters) {
  const auto release = publish();
  std::string notes;
  // This letter takes two bytes in UTF-8. 5000 of them are 10000 bytes, and cutting at 4000
  // characters leaves 8000, whereas a cut at 4000 bytes would leave half of that.
  for (int i = 0; i < 5000; ++i) notes += "é";
  site.answer_manifest(site.manifest(release, notes));
  const auto found = check();
  EXPECT_EQ(found.notes.size(), 8000u);
}

TEST_F(UpdateCycleTest, TheStartUpNoticeIsClaimedOnceAndNeverDuringASessionOrAfterAManualCheck) {
  publish();
  auto claim = [&] { return testing::call_command(commands, *app, "updates_claim_notice")->body; };
  ASSERT_EQ(check(false).phase, UpdatePhase::available);
  // The check before this was manual, so the user has already seen its result and no notice is
  // due.
  EXPECT_EQ(claim(), "false");
  ASSERT_EQ(check(true).phase, UpdatePhase::available);
  *sessions->active_session_id.lock() = "s1";
  // A session is active, so the claim is refused, but the notice is not used up: the claim after
  // the session ends still returns true.
  EXPECT_EQ(claim(), "false");
  sessions->active_session_id.lock()->reset();
  EXPECT_EQ(claim(), "true");
  EXPECT_EQ(claim(), "false");
  ASSERT_EQ(check(true).phase, UpdatePhase::available);
  EXPECT_EQ(claim(), "false");  // shown once per run
}

TEST_F(UpdateCycleTest, NoOriginMeansNoRequest) {
  // Only the configuration document is given, so the origin stays unset. The state is a separate
  // one, because the fixture's own state already points at the site.
  UpdateSettings settings{.config_document = std::string(lib::application_configuration_document())};
  UpdateState unconfigured(std::move(settings));
  EXPECT_EQ(check_for_update(*app, unconfigured, true).phase, UpdatePhase::error);
  // Looks at requests to the site on all paths, not just the manifest's.
  EXPECT_TRUE(site.peer().requests().empty());
}

TEST_F(UpdateCycleTest, InstallBeforeACheckFailsAndASecondInstallStartsNothing) {
  // Nothing has been checked yet, so there is no release to install, and the call fails directly
  // instead of through an event.
  const auto refused = install();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().details, texts::kCheckFirst);
  publish();
  ASSERT_EQ(check().phase, UpdatePhase::available);
  *sessions->active_session_id.lock() = "s1";
  ASSERT_TRUE(install());
  wait_for({"waiting"});
  // A repeated install reports success although one is already waiting. This call also moves
  // cursor to the current end of the events, so the wait below reads from here on.
  ASSERT_TRUE(install());
  EXPECT_EQ(check().phase, UpdatePhase::waiting);  // a check does nothing while it runs
  cancel_update(*state);
  const auto cancelled = wait_for({"available", "error"});
  // Cancelling is not an error: the release goes back to being offered, with a message saying that
  // the installation was cancelled.
  EXPECT_EQ(cancelled["phase"], "available");
  EXPECT_EQ(cancelled["message"], texts::kCancelled);
  // The session kept the installation in the waiting phase throughout, so the installer was not
  // requested and the gate against new sessions is open.
  EXPECT_TRUE(site.requests(test::FakeUpdateSite::installer_path("0.2.52")).empty());
  EXPECT_FALSE(sessions->update_installing.load());
}

// Runs the full path from check to hand-over twice, for releases signed with and without the
// legacy option, and then checks the file, its folder and the final clean-up.
TEST_F(UpdateCycleTest, AVerifiedReleaseIsWrittenPrivatelyAndHandedOver) {
  for (const bool legacy : {false, true}) {
    const auto release = publish("0.2.52", {.legacy = legacy});
    ASSERT_EQ(check().phase, UpdatePhase::available);
    ASSERT_TRUE(install());
    const auto handed = wait_for({"installing", "error"});
    EXPECT_EQ(handed["message"], texts::kInstalling);
    while (!shut_down.load()) std::this_thread::yield();
    // The recorder keeps the starts of both rounds, so the last one belongs to this round. It is
    // read after shut_down was seen, when the hand-over is over.
    const auto start = starts().back();
    EXPECT_EQ(start.install_mode, "passive");
    EXPECT_EQ(start.file.filename(), "Parlune_0.2.52_x64-setup.exe");
    // Each installer gets a folder of its own inside data/updates, hence the two steps up from the
    // file.
    EXPECT_EQ(start.file.parent_path().parent_path(), folder.path() / "data" / "updates");
    EXPECT_EQ(test::read_file(start.file), release.installer);
    struct stat file_info {
    }, folder_info{};
    ASSERT_EQ(::stat(start.file.c_str(), &file_info), 0);
    ASSERT_EQ(::stat(start.file.parent_path().c_str(), &folder_info), 0);
    // The mask drops the file type bits from st_mode. What remains must be read and write for the
    // owner alone, and for the folder also the right to enter it.
    EXPECT_EQ(file_info.st_mode & 0777, 0600u);
    EXPECT_EQ(folder_info.st_mode & 0777, 0700u);
    EXPECT_TRUE(sessions->update_installing.load());  // no session starts while the program ends
    EXPECT_EQ(status().phase, UpdatePhase::installing);
    // A next run of the same state (as after a restart) starts afresh.
    sessions->update_installing.store(false);
    // If this stayed true, the wait for shut_down in the second round would pass before that
    // round's own hand-over had ended.
    shut_down = false;
    *state->record.lock() = UpdateRecord{.status = {.currentVersion = "0.2.51"}};
  }
  // Both rounds left their installer folder behind. The clean-up removes those but keeps the
  // updates folder itself.
  remove_left_installers(folder.path() / "data");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "data" / "updates"));
}

// The folder outside carries the "install-" prefix that the clean-up looks for, so following a
// link into it would delete keep.txt and be noticed.
TEST(RemoveLeftInstallers, FollowsNoLink) {
  test::TempDir folder;
  const auto outside = folder.path() / "outside";
  std::filesystem::create_directories(outside / "install-abc123");
  test::write_file(outside / "install-abc123" / "keep.txt", "mine");
  test::write_file(outside / "notes.txt", "mine too");
  const auto data = folder.path() / "data";
  const auto updates = data / "updates";

  // The updates folder itself a link to a folder elsewhere.
  std::filesystem::create_directories(data);
  std::filesystem::create_directory_symlink(outside, updates);
  remove_left_installers(data);
  EXPECT_TRUE(std::filesystem::exists(outside / "install-abc123" / "keep.txt"));
  EXPECT_TRUE(std::filesystem::exists(outside / "notes.txt"));

  // A real updates folder holding a link named as an installer folder, a file
  // of the user's and a folder of another name beside a left installer.
  std::filesystem::remove(updates);
  // Of the four entries made here, this is the one to be removed: a real folder with the right
  // prefix. The link has the prefix but is not a folder, and the other two lack the prefix.
  std::filesystem::create_directories(updates / "install-left01");
  test::write_file(updates / "install-left01" / "Parlune_0.2.52_x64-setup.exe", "MZ");
  std::filesystem::create_directory_symlink(outside, updates / "install-link01");
  test::write_file(updates / "readme.txt", "user");
  std::filesystem::create_directories(updates / "other");
  remove_left_installers(data);
  EXPECT_FALSE(std::filesystem::exists(updates / "install-left01"));
  // is_symlink looks at the link itself, so this proves that the link was left in place, not just
  // that its target exists.
  EXPECT_TRUE(std::filesystem::is_symlink(updates / "install-link01"));
  EXPECT_TRUE(std::filesystem::exists(updates / "readme.txt"));
  EXPECT_TRUE(std::filesystem::exists(updates / "other"));
  EXPECT_TRUE(std::filesystem::exists(outside / "install-abc123" / "keep.txt"));
  EXPECT_TRUE(std::filesystem::exists(outside / "notes.txt"));
}

// In all these cases the manifest is acceptable, so the check offers the release and the fault has
// to be caught while downloading or verifying. None may reach the installer.
TEST_F(UpdateCycleTest, NoRefusedOrAlteredReleaseReachesTheInstaller) {
  const auto other = test::make_key_pair(folder.path() / "other");
  struct Case {
    std::string name;
    std::function<void(const test::SiteRelease&)> alter;
    test::ReleaseOptions options{};
  };
  const auto installer = test::FakeUpdateSite::installer_path("0.2.52");
  // The length cases differ in what gives them away. With a plain body the announced length
  // already disagrees with the manifest; a chunked body announces none, so the received bytes must
  // be counted; the short body announces the right length but ends early. The signature cases sign
  // with a key the state does not trust, or with a trusted comment that names no version or a
  // different one.
  const std::vector<Case> cases = {
      {"500", [&](auto&) { site.answer(installer, {.status = 500}); }},
      {"redirect",
       [&](auto& r) {
         site.answer(installer, {.status = 302, .location = site.origin() + "/x.exe"});
         (void)r;
       }},
      {"other length announced", [&](auto& r) { site.answer(installer, {.body = r.installer + "x"}); }},
      {"one byte short",
       [&](auto& r) { site.answer(installer, {.body = r.installer.substr(1), .content_length = r.installer.size()}); }},
      {"one byte long, chunked",
       [&](auto& r) { site.answer(installer, {.body = r.installer + "x", .chunked = true, .piece = 1024}); }},
      {"changed byte",
       [&](auto& r) {
         auto b = r.installer;
         // Flips one bit and keeps the length, so only the content checks can notice the change.
         b[7] ^= 1;
         site.answer(installer, {.body = b});
       }},
      {"another key", [](auto&) {}, {.secret_key = other.secret_file}},
      {"no version signed", [](auto&) {}, {.trusted_comment = "timestamp:1\tfile:Parlune_0.2.52_x64-setup.exe"}},
      {"another version signed", [](auto&) {}, {.trusted_comment = "version:0.2.53"}},
      // The check takes either case; only the lower-case digest matches the file's.
      {"upper-case digest",
       [&](auto& r) {
         auto manifest = site.manifest(r);
         std::string upper = r.sha256;
         // toupper is undefined for negative values other than EOF, which a plain char may hold,
         // hence the cast to unsigned char.
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         manifest["download"]["sha256"] = upper;
         site.answer_manifest(manifest);
       }},
  };
  for (const auto& c : cases) {
    const auto release = publish("0.2.52", c.options);
    c.alter(release);
    ASSERT_EQ(check().phase, UpdatePhase::available) << c.name;
    ASSERT_TRUE(install()) << c.name;
    // The wrong endings are waited for too, so a case that cancels or installs fails on the phase
    // below instead of running into the timeout.
    const auto ended = wait_for({"error", "available", "installing"});
    EXPECT_EQ(ended["phase"], "error") << c.name;
    EXPECT_EQ(ended["message"], texts::kInstallFailed) << c.name;
    // The release stays on offer after the failure, and the gate for sessions is open again.
    EXPECT_EQ(ended["availableVersion"], "0.2.52") << c.name;
    EXPECT_FALSE(sessions->update_installing.load()) << c.name;
  }
  EXPECT_TRUE(starts().empty());
  EXPECT_TRUE(site.requests("/x.exe").empty());
  EXPECT_FALSE(shut_down.load());
}

TEST_F(UpdateCycleTest, ABodyPastItsSizeFailsAtTheCrossingChunkWhileThePeerHoldsTheRest) {
  const auto release = publish();
  // The body is one byte longer than the manifest says and its end is held back. The error must
  // therefore come from counting the bytes as they arrive, because the end of the body is not seen
  // before finish().
  site.answer(test::FakeUpdateSite::installer_path("0.2.52"),
              {.body = release.installer + "x", .chunked = true, .hold = true});
  ASSERT_EQ(check().phase, UpdatePhase::available);
  ASSERT_TRUE(install());
  auto feed = site.wait_for_held();
  EXPECT_EQ(wait_for({"error", "installing"})["phase"], "error");
  feed->finish();
}

TEST_F(UpdateCycleTest, ARefusedHandOverRemovesTheFileAndKeepsTheProgram) {
  publish();
  app->memory().update_installer->fail_with("no runner for this program");
  ASSERT_EQ(check().phase, UpdatePhase::available);
  ASSERT_TRUE(install());
  // "installing" is announced before the installer is asked to start, so a refusal appears as
  // "installing" followed by "error".
  wait_for({"installing"});
  const auto ended = wait_for({"error"});
  EXPECT_EQ(ended["message"], texts::kInstallFailed);
  // The recorder notes a refused start as well, which gives the path whose whole private folder
  // must be gone.
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(starts()[0].file.parent_path()));
  EXPECT_FALSE(shut_down.load());
  EXPECT_FALSE(sessions->update_installing.load());
  EXPECT_FALSE(state->record.lock()->install_token);
}

TEST_F(UpdateCycleTest, AnInstallWaitsForTheSessionAndHoldsTheGateWhileItDownloads) {
  const auto release = publish();
  // Announces the full length but sends 100 bytes and then holds, so the download stays open until
  // the test is done with it.
  site.answer(test::FakeUpdateSite::installer_path("0.2.52"),
              {.body = release.installer.substr(0, 100), .content_length = release.installer.size(), .hold = true});
  ASSERT_EQ(check().phase, UpdatePhase::available);
  *sessions->active_session_id.lock() = "s1";
  ASSERT_TRUE(install());
  // "waiting" is reported again while the session lasts, so a second event shows that the
  // installation is still alive.
  for (int i = 0; i < 2; ++i) {
    const auto waiting = wait_for({"waiting"});
    EXPECT_EQ(waiting["message"], texts::kWaitingForSession);
  }
  // The gate must stay open while waiting; it closes once the session is over and the download
  // begins.
  EXPECT_FALSE(sessions->update_installing.load());
  sessions->active_session_id.lock()->reset();
  // The site holding the installer request proves that the download has begun, so the gate and the
  // phase can be read without a race.
  auto feed = site.wait_for_held();
  EXPECT_TRUE(sessions->update_installing.load());
  EXPECT_EQ(status().phase, UpdatePhase::downloading);
  // The peer sends nothing more at this point, so the cancellation has to interrupt a read that is
  // waiting for data.
  cancel_update(*state);
  const auto ended = wait_for({"available", "error"});
  EXPECT_EQ(ended["phase"], "available");
  EXPECT_EQ(ended["message"], texts::kCancelled);
  EXPECT_FALSE(sessions->update_installing.load());
  feed->drop();
}

TEST_F(UpdateCycleTest, ProgressOverTheLargestReleaseRisesOnceThroughEachValueTo100) {
  // 26214400 bytes is the largest size accepted; the manifest table refuses one byte more. In
  // pieces of 100000 that makes 263 pieces, about 0.4 percent each, so several pieces share one
  // whole percentage.
  const auto release = publish("0.2.52", {.size = 26214400});
  site.answer(test::FakeUpdateSite::installer_path("0.2.52"), {.body = release.installer, .piece = 100000});
  ASSERT_EQ(check().phase, UpdatePhase::available);
  ASSERT_TRUE(install());
  wait_for({"installing", "error"});
  std::vector<int> progress;
  bool downloading = false;
  for (const auto& event : app->events()) {
    if (event.name != kUpdateEvent) continue;
    if (event.payload["phase"] == "downloading") {
      downloading = true;
      const int value = event.payload["progress"].get<int>();
      // Leaves out zeros at the start and direct repeats, so 0, 0, 1, 1, 2 becomes 1, 2. A fall
      // from 5 to 4 would be kept and then caught by the is_sorted check.
      if (progress.empty() ? value != 0 : value != progress.back()) progress.push_back(value);
    }
  }
  ASSERT_TRUE(downloading);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end());
  EXPECT_EQ(status().phase, UpdatePhase::installing);
}

// Creation must be exclusive: an existing name is refused whether it is a link or a plain file,
// and the old content stays. make_private_folder also creates the missing "updates" parent before
// the new folder inside it.
TEST(PrivateFile, IsNewAndNeverFollowsALink) {
  test::TempDir folder;
  const auto target = folder.path() / "target";
  test::write_file(target, "keep");
  const auto planted = folder.path() / "planted";
  std::filesystem::create_symlink(target, planted);
  EXPECT_FALSE(base::write_new_private_file(planted, "swap"));
  EXPECT_EQ(test::read_file(target), "keep");
  EXPECT_FALSE(base::write_new_private_file(target, "swap"));
  EXPECT_EQ(test::read_file(target), "keep");
  const auto made = base::make_private_folder(folder.path() / "updates", "install-");
  ASSERT_TRUE(made);
  EXPECT_TRUE(base::write_new_private_file(*made / "f", "bytes"));
  EXPECT_EQ(test::read_file(*made / "f"), "bytes");
}

}  // namespace
}  // namespace parlune::updates
