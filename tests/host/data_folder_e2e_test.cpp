// The real parlune_test_host on data folders that cannot take a save: a small
// tmpfs mounted in a private mount namespace of the host (full from the start,
// read-only, or filled during a live session), and a database with one page
// overwritten. The data stays readable, every refusal and alert is in the
// user's words, and the damaged file is kept while a fresh one takes its place.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/uuid.h"
#include "event_reader.h"
#include "host_process.h"
#include "support/fake_ai_server.h"
#include "support/process.h"
#include "support/speech.h"
#include "support/temp_dir.h"

namespace parlune::host::data_folder {
namespace {

using namespace std::chrono_literals;

// Seeded before the fault is set up, so finding this name in preset_list later proves that old
// data can still be read.
constexpr char kSeedPreset[] = "kept preset";

// The status stays 0 when no HTTP response came, which matches none of the codes the tests expect.
struct Answer {
  int status = 0;
  nlohmann::json body;
};

// Parsing runs with exceptions off: a body that is not JSON becomes a discarded value, so the test
// fails on its own check instead of on a throw.
Answer invoke(HostProcess& host, const std::string& name, const nlohmann::json& arguments = nlohmann::json::object()) {
  auto response = host.client().Post("/invoke/" + name, arguments.dump(), "application/json");
  if (!response) return {};
  return {response->status, nlohmann::json::parse(response->body, nullptr, false)};
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Goes through the sqlite3 command-line tool, so the file is judged by a program other than the
// host. A failed run returns a text no check expects, and normal output keeps its trailing
// newline.
std::string sql(const std::filesystem::path& database, const std::string& query) {
  return test::program_output({"sqlite3", database.string(), query}).value_or("<sqlite3 failed>");
}

// A data folder the host made, holding one saved preset and, with `rows`, that
// many more settings rows of 400 random bytes each, so the file has pages to damage.
void seed(const std::filesystem::path& folder, int rows = 0) {
  {
    // The inner scope ends this host before the rows are added, so the file has no second user
    // while sqlite3 writes to it. A failed ASSERT here returns from seed only; the calling test
    // goes on.
    HostProcess host(folder);
    ASSERT_TRUE(host.started()) << host.output();
    ASSERT_EQ(invoke(host, "preset_save", {{"id", base::new_uuid_v4()}, {"name", kSeedPreset}}).status, 200);
    ASSERT_EQ(host.stop(), 0) << host.output();
  }
  if (rows > 0) {
    // The hex text doubles the 400 random bytes to 800 characters. With rows = 300 that is about
    // 240,000 bytes, some 58 pages of 4096, well over the 10 pages the damage test asks for.
    sql(folder / "mirtoai.db", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(rows) +
                                   ") INSERT INTO settings SELECT 'filler.' || i, hex(randomblob(400)) FROM n");
  }
}

// Being root is not enough in some containers, so a trial unshare shows whether a mount namespace
// can really be made.
bool can_mount() { return geteuid() == 0 && std::system("unshare -m true >/dev/null 2>&1") == 0; }

// Runs the host in a private mount namespace on a 6 MB tmpfs mounted over its
// data folder, after copying `seeded` in and running `then` there (the
// folder is $dir).
std::vector<std::string> tmpfs_launcher(const std::filesystem::path& seeded, const std::string& then) {
  // The second "sh" fills $0 and the seeded folder is $1. The host's command line must follow
  // these words with the data folder as its third word, which is $3 after the shift. The steps are
  // joined with &&, so a failed mount or copy means the host never starts. The closing exec
  // replaces the shell, so the host keeps the process id the launcher was started with.
  return {"unshare",
          "-m",
          "sh",
          "-c",
          "seed=\"$1\"; shift; dir=\"$3\"; mount -t tmpfs -o size=6m parlune-data \"$dir\" && "
          "cp -a \"$seed\"/. \"$dir\"/ && " +
              then + " && exec \"$@\"",
          "sh",
          seeded.string()};
}

// dd is meant to end with a "no space" error, and `|| true` keeps that from breaking the && chain.
// The braces limit the pardon to dd; without them a failed mount or copy would be forgiven too.
constexpr char kFill[] = "{ dd if=/dev/zero of=\"$dir/filler\" bs=64k 2>/dev/null || true; }";

// The host's view of its data folder, inside its mount namespace.
std::filesystem::path inside(const HostProcess& host, const std::filesystem::path& path) {
  // The tmpfs is visible only in the host's namespace; the same path seen from the test is the
  // bare mount point. relative_path drops the leading slash, since joining an absolute path would
  // discard the /proc prefix.
  return std::filesystem::path("/proc") / std::to_string(host.pid()) / "root" / path.relative_path();
}

// Writes until the disk refuses, so the path must lie on the small tmpfs: 6 MB takes at most 96
// blocks of 64 KiB. The flush after each block brings the error into the stream's state at once.
void fill(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  const std::string block(64 * 1024, '\0');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
  }
}

// Compares the whole body, so an extra or missing key fails as well as a wrong code.
void expect_saving_refused(HostProcess& host) {
  const auto refused = invoke(host, "preset_save", {{"id", base::new_uuid_v4()}, {"name", "new preset"}});
  EXPECT_EQ(refused.status, 422) << refused.body;
  EXPECT_EQ(refused.body, (nlohmann::json{{"code", "Database"}, {"messageId", "error.saving_off"}}));
}

// One seeded folder serves both cases. Each host gets its own tmpfs with a new copy, so nothing
// carries over from the first case to the second.
TEST(TestHostDataFolder, AFullOrReadOnlyFolderOpensTheDataForReadingAndSaysWhySavingIsOff) {
  if (!can_mount()) GTEST_SKIP() << "needs root to mount a tmpfs in a private mount namespace";
  test::TempDir seeded;
  seed(seeded.path());
  struct Case {
    const char* name;
    // Shell step run after the seed is copied in; filling or locking the folder any earlier would
    // make the copy itself fail.
    std::string then;
    const char* saving_off;
  };
  for (const auto& each :
       {Case{"full", kFill, "folderFull"}, Case{"read-only", "mount -o remount,ro \"$dir\"", "folderReadOnly"}}) {
    SCOPED_TRACE(each.name);
    test::TempDir mount_point;
    HostProcess host(mount_point.path(), tmpfs_launcher(seeded.path(), each.then));
    ASSERT_TRUE(host.started()) << host.output();
    const auto status = invoke(host, "data_status");
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(status.body["savingOff"], each.saving_off) << status.body;
    const auto presets = invoke(host, "preset_list");
    ASSERT_EQ(presets.status, 200) << presets.body;
    ASSERT_EQ(presets.body.size(), 1u) << presets.body;
    EXPECT_EQ(presets.body[0]["name"], kSeedPreset);
    expect_saving_refused(host);
    // The host must also end with exit code 0 when its folder takes no writes.
    EXPECT_EQ(host.stop(), 0) << host.output();
  }
}

// Follows one damaged file through three starts: the first copies it aside, the second reuses the
// copy and then starts fresh, the third opens the new database with saving on again.
TEST(TestHostDataFolder, ADamagedFileIsKeptBesideItselfAndAFreshDatabaseTakesItsPlace) {
  struct Case {
    const char* name;
    bool last_page;
  };
  // The two cases put the damage in the middle of the file and at its very end, so a check that
  // looks at only one of these places fails the test.
  for (const auto& each : {Case{"a page inside", false}, Case{"the last page", true}}) {
    SCOPED_TRACE(each.name);
    test::TempDir data;
    seed(data.path(), 300);
    const auto database = data.path() / "mirtoai.db";
    // Counts whole pages of 4096 bytes, SQLite's usual page size; the offset below relies on the
    // same number.
    const auto pages = std::filesystem::file_size(database) / 4096;
    ASSERT_GT(pages, 10u);
    {
      // Opening for both in and out keeps the existing bytes, where out alone would empty the
      // file. The block closes the stream, so the garbage is on file before it is read back.
      std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
      // With 60 pages, the inner case overwrites page index 30 at offset 122880 and the last-page
      // case index 59 at offset 241664.
      file.seekp(static_cast<std::streamoff>((each.last_page ? pages - 1 : pages / 2) * 4096));
      const std::string garbage(4096, '\xA5');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    // Taken before any host sees the damage, so it can be held against the copy now and again
    // after the fresh start.
    const auto damaged = read_bytes(database);

    HostProcess host(data.path());
    ASSERT_TRUE(host.started()) << host.output();
    auto status = invoke(host, "data_status");
    ASSERT_EQ(status.status, 200) << status.body;
    // An ASSERT, because the next step reads damagedCopy as a string and would throw if it were
    // null.
    ASSERT_EQ(status.body["savingOff"], "damaged") << status.body;
    const std::filesystem::path copy = status.body["damagedCopy"].get<std::string>();
    EXPECT_EQ(copy.parent_path(), data.path());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
    EXPECT_TRUE(read_bytes(copy) == damaged) << "the copy differs from the damaged file";
    expect_saving_refused(host);
    ASSERT_EQ(host.stop(), 0) << host.output();

    // A second start on the same damaged file keeps the one copy.
    HostProcess restarted(data.path());
    ASSERT_TRUE(restarted.started()) << restarted.output();
    EXPECT_EQ(invoke(restarted, "data_status").body["damagedCopy"], copy.string());
    std::size_t copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
      copies += entry.path().filename().string().starts_with("mirtoai.damaged-") ? 1 : 0;
    }
    EXPECT_EQ(copies, 1u);

    const auto fresh = invoke(restarted, "data_start_fresh");
    ASSERT_EQ(fresh.status, 200) << fresh.body;
    // Saving counts as on whether the key is left out or null.
    EXPECT_FALSE(fresh.body.contains("savingOff") && !fresh.body["savingOff"].is_null()) << fresh.body;
    EXPECT_EQ(invoke(restarted, "preset_save", {{"id", base::new_uuid_v4()}, {"name", "after"}}).status, 200);
    const auto presets = invoke(restarted, "preset_list");
    // Exactly one preset, the new one: the seeded preset was not carried into the fresh database.
    ASSERT_EQ(presets.body.size(), 1u) << presets.body;
    EXPECT_EQ(presets.body[0]["name"], "after");
    EXPECT_EQ(invoke(restarted, "data_start_fresh").status, 422);  // only after a damaged start
    EXPECT_EQ(restarted.stop(), 0) << restarted.output();

    EXPECT_TRUE(read_bytes(copy) == damaged) << "the copy changed";
    // Run after the host has stopped, on the original path, where the fresh database now stands in
    // place of the damaged one.
    EXPECT_EQ(sql(database, "PRAGMA quick_check"), "ok\n");
    HostProcess again(data.path());
    ASSERT_TRUE(again.started()) << again.output();
    status = invoke(again, "data_status");
    EXPECT_TRUE(status.body.value("savingOff", nlohmann::json()).is_null()) << status.body;
    EXPECT_EQ(again.stop(), 0) << again.output();
  }
}

TEST(TestHostDataFolder, ADiskThatFillsDuringASessionGivesAlertsInTheUsersWordsAndTheStopStops) {
  if (!can_mount()) GTEST_SKIP() << "needs root to mount a tmpfs in a private mount namespace";
  constexpr char kQuestion[] = "Tell me about your last project?";
  test::FakeAiServer fake;
  // Matches the end of the path, so a model list asked for under a longer prefix is answered too.
  // Other requests without a scripted answer get a 500.
  fake.otherwise([](const test::PeerRequest& request, httplib::Response& response) {
    if (request.path.ends_with("/v1/models")) {
      response.set_content(R"({"object":"list","data":[]})", "application/json");
    } else {
      response.status = 500;
    }
  });
  // The transcript is held until the disk is full.
  fake.answer(test::kOpenAiTranscriptions, test::sse_answer({}, test::FakeAnswer::End::Hold));
  // The script's text and its closing tag arrive in separate deltas, so the answer has to be put
  // together across stream events.
  fake.answer_always(
      test::kResponses,
      test::sse_answer({test::responses_delta("<type>BEHAVIORAL</type><script>I led it."),
                        test::responses_delta("</script><points></points>"), test::responses_completed(40, 12)}));
  test::TempDir scratch;
  ASSERT_TRUE(test::speak_to_wav(kQuestion, scratch.path() / "speech.wav", 16000, 1));
  test::TempDir seeded;
  seed(seeded.path());

  test::TempDir mount_point;
  // The host takes its environment when it is started, so both origins are set before it is built
  // and removed right after, which keeps them out of later hosts.
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", fake.openai_origin().c_str(), 1);
  setenv("PARLUNE_TEST_GROQ_ORIGIN", fake.openai_origin().c_str(), 1);
  // "true" does nothing but fill the launcher's && chain: this disk must still have room while the
  // session starts.
  HostProcess host(mount_point.path(), tmpfs_launcher(seeded.path(), "true"));
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
  ASSERT_TRUE(host.started()) << host.output();
  // Connected before the session begins, because the hub sends a client only what is published
  // after it subscribes.
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  // Sets the language of the alerts, which are compared word for word with an Indonesian sentence
  // below.
  ASSERT_EQ(invoke(host, "set_interface_locale", {{"locale", "id-ID"}}).status, 200);
  // The key has to be waiting in the scripted prompt before secret_configure asks for it.
  ASSERT_EQ(host.client().Post("/test/prompt", R"(["sk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(invoke(host, "secret_configure", {{"provider", "openAi"}}).status, 200);
  ASSERT_EQ(host.client()
                .Post("/test/audio/loopback?name=Speakers", read_bytes(scratch.path() / "speech.wav"), "audio/wav")
                ->status,
            204);
  const auto started = invoke(host, "start_session", {{"profileId", ""}, {"consentAccepted", true}});
  ASSERT_EQ(started.status, 200) << started.body;

  // Once the transcription request is held, the session is running but has no text to save yet.
  // The disk is filled in that gap, and only then is the transcript let through.
  auto held = fake.wait_for_held_stream();
  fill(inside(host, mount_point.path() / "filler"));
  held->push(test::transcript_done(kQuestion));
  held->finish();

  // The question's transcript and its answer cannot be saved: each says so.
  std::vector<std::string> alerts;
  // One deadline covers this loop and the one after the stop, so a steady flow of other events
  // cannot stretch the test past 60 seconds.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  bool answered = false;
  // The alerts and the finished answer may come in any order, so the loop collects until it has
  // seen the completion and at least two alerts.
  while (!(answered && alerts.size() >= 2)) {
    const auto frame = events.next_before(deadline);
    ASSERT_TRUE(frame) << "alerts so far: " << alerts.size() << ", answered: " << answered;
    if ((*frame)["event"] != "copilot-event") continue;
    const auto& event = (*frame)["payload"];
    if (event["type"] == "systemAlert") alerts.push_back(event["payload"]["message"]);
    if (event["type"] == "generationCompleted") answered = true;
  }
  for (const auto& alert : alerts) {
    EXPECT_EQ(alert, "Tidak tersimpan: disk tempat data Anda penuh. Kosongkan sebagian ruang; sesi tetap berjalan.");
  }

  const auto stopped = invoke(host, "stop_session");
  EXPECT_EQ(stopped.status, 200) << stopped.body;
  bool announced = false;
  while (!announced) {
    const auto frame = events.next_before(deadline);
    ASSERT_TRUE(frame) << "no stopped state announced";
    const auto& event = (*frame)["payload"];
    // The event name is tested first, so the payload's fields are looked up only in copilot
    // events.
    announced = (*frame)["event"] == "copilot-event" && event["type"] == "sessionState" &&
                event["payload"]["state"] == "stopped";
  }
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host::data_folder
