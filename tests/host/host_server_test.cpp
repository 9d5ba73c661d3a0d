// The host's HTTP mapping of answers and streaming channels, served in-process
// with test handlers of its own.
#include "host_server.h"

#include "job_analysis/analysis_work.h"
#include "research/research_state.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/clock.h"
#include "event_hub.h"
#include "event_reader.h"
#include "lib/app_error.h"
#include "platform/command_arguments.h"
#include "reminders/reminder_state.h"

namespace parlune::host {
namespace {

using nlohmann::json;

// Each fixture case gets a fresh HostServer on a loopback port, run by a background thread and
// given two small commands, so that answers are checked over real HTTP. SetUp binds before the
// thread starts, and TearDown stops the server before it joins. The request helpers add the bearer
// token the server was built with. The server and the test body share app_, so a case can change
// something through a /test/ route and look at it on the object itself, or the other way round.
// One case needs no server and drives EventHub alone.
class HostServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler sends two messages and then returns its argument. It sends no end mark itself,
    // so the one the stream test expects comes from the channel machinery.
    commands_->add(
        "practice_record",
        [](std::string language, platform::PageChannel meter) -> Result<std::string, lib::AppError> {
          meter.send(0.5);
          meter.send(-1);
          return language;
        },
        lib::arg<std::string>("language"), lib::channel("meter"));
    // The three bytes include a NUL and 0xFF, which is not valid UTF-8, so the answer only
    // survives if it goes out as raw bytes and not as JSON text.
    commands_->add(
        "session_export_md",
        [](std::string) -> Result<platform::BinaryResult, lib::AppError> {
          return platform::BinaryResult{{'#', 0x00, 0xFF}};
        },
        lib::arg<std::string>("sessionId"));
    // Port 0 asks the system for a free port. The clients need the number that bind returns, not
    // the one passed in.
    const auto port = server_.bind(0);
    ASSERT_TRUE(port.has_value()) << port.error();
    port_ = *port;
    serving_ = std::thread([this] { server_.serve(); });
  }
  void TearDown() override {
    // The order matters: the join waits for serve() to return, and stop() is what makes it return.
    server_.stop();
    serving_.join();
  }

  // The headers come by value so that the token can be added to them. A new client per call means
  // that no connection is carried from one request to the next.
  httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", port_);
    headers.emplace("Authorization", "Bearer " + token_);
    return client.Post(path.c_str(), headers, body, "application/json");
  }

  // Takes the method as text, for the GET, PUT and DELETE calls that post does not cover, and sets
  // no content type.
  httplib::Result send(const std::string& method, const std::string& path, const std::string& body = {}) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.body = body;
    request.headers.emplace("Authorization", "Bearer " + token_);
    return client.send(request);
  }

  std::string token_ = random_token().value();
  std::shared_ptr<HostApp> app_ = std::make_shared<HostApp>(std::filesystem::temp_directory_path());
  std::shared_ptr<lib::CommandRegistry> commands_ = std::make_shared<lib::CommandRegistry>();
  // Members are initialised in the order of their declaration, so the server must stay below app_,
  // commands_ and token_, which it is built from.
  HostServer server_{app_, commands_, token_};
  int port_ = 0;
  std::thread serving_;
};

TEST_F(HostServerTest, ChannelMessagesGoOutAsIndexedEventsEndingWithTheEndMark) {
  // The reader connects before the call because the messages go out while the command runs.
  EventReader events(port_, token_);
  ASSERT_TRUE(events.connected());
  // The page passes a reference to a channel, not the channel: the id "7" inside it becomes the
  // event name channel:7.
  auto answer = post("/invoke/practice_record", R"({"language": "id", "meter": {"__channel": "7"}})",
                     {{"X-Parlune-Window", "practice"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"("id")");
  // The end mark takes the next index like a message does: two messages use 0 and 1, so the end
  // comes as 2.
  for (const char* expected : {R"({"event":"channel:7","payload":{"index":0,"message":0.5}})",
                               R"({"event":"channel:7","payload":{"index":1,"message":-1}})",
                               R"({"event":"channel:7","payload":{"index":2,"end":true}})"}) {
    EXPECT_EQ(events.next(), json::parse(expected));
  }
}

TEST_F(HostServerTest, MapsEachKindOfAnswerToItsStatus) {
  // Each row is one POST with the exact status and body it must get. The binary row gives its
  // string the length 3, since the literal alone would end at the NUL. The nested row opens 200
  // arrays against a limit of 128 levels, and in the large row the text alone fills the size
  // limit, so the object around it goes over.
  const struct {
    std::string path;
    std::string body;
    httplib::Headers headers;
    int status;
    std::string answer;
  } cases[] = {
      {"/invoke/session_export_md", R"({"sessionId": "s"})", {}, 200, std::string("#\0\xFF", 3)},
      {"/invoke/practice_record",
       R"({"language": "id", "meter": {"__channel": 7}})",
       {},
       400,
       "invalid args `meter` for command `practice_record`: expected a channel reference"},
      {"/invoke/practice_record",
       R"({"language": "id", "meter": {"__channel": "7", "x": 1}})",
       {},
       400,
       "invalid args `meter` for command `practice_record`: expected a channel reference"},
      {"/invoke/session_export_md", "{", {}, 400, "invalid args for command `session_export_md`: expected an object"},
      {"/invoke/session_export_md", "5", {}, 400, "invalid args for command `session_export_md`: expected an object"},
      {"/invoke/session_export_md",
       "null",
       {},
       400,
       "invalid args for command `session_export_md`: expected an object"},
      {"/invoke/session_export_md", "[]", {}, 400, "invalid args for command `session_export_md`: expected an object"},
      {"/invoke/session_export_md",
       R"({"sessionId": "s", "x": )" + std::string(200, '[') + std::string(200, ']') + "}",
       {},
       400,
       "invalid args for command `session_export_md`: nested deeper than 128 levels"},
      {"/invoke/session_export_md",
       R"({"sessionId": ")" + std::string(platform::kMaxArgumentsBytes, 'a') + R"("})",
       {},
       400,
       "invalid args for command `session_export_md`: larger than 8388608 bytes"},
      {"/invoke/session_export_md",
       R"({"sessionId": "s"})",
       {{"X-Parlune-Window", "Settings"}},
       400,
       "unknown window label"},
      {"/invoke/session_export", "{}", {}, 404, "command session_export not found"},
      {"/test/emit", R"({"payload": 1})", {}, 400, R"(expected {"event": name, "payload": value})"},
      {"/test/close", R"({"label": "nowhere"})", {}, 404, "no window with that label"},
      {"/test/close", R"({"window": "settings"})", {}, 400, R"(expected {"label": text})"},
      {"/test/shortcut/held", R"({"combo": 7})", {}, 400, R"(expected {"combo": text})"},
  };
  for (const auto& c : cases) {
    auto answer = post(c.path, c.body, c.headers);
    ASSERT_TRUE(answer) << c.path;
    // The request body is printed as well because several rows share a path.
    EXPECT_EQ(answer->status, c.status) << c.path << ' ' << c.body;
    EXPECT_EQ(answer->body, c.answer) << c.path << ' ' << c.body;
  }
}

TEST_F(HostServerTest, LauncherControlsRecordAddressesAndSwitchFailureOnAndOff) {
  auto& launcher = *app_->memory().launcher;
  ASSERT_TRUE(launcher.open_uri("https://a.example/"));
  EXPECT_EQ(post("/test/launcher", R"({"failWith": "no browser"})")->status, 204);
  // The failure is set through HTTP and met here on the launcher itself, as an error carrying the
  // text that was posted.
  EXPECT_EQ(launcher.open_uri("https://b.example/").error(), "no browser");
  EXPECT_EQ(post("/test/launcher", R"({"failWith": null})")->status, 204);
  EXPECT_TRUE(launcher.open_uri("https://c.example/"));
  EXPECT_EQ(post("/test/launcher", R"({"failWith": 3})")->status, 400);
  // The list holds the second address too: an attempt is recorded even when the launcher reports a
  // failure.
  auto launched = send("GET", "/test/launched");
  EXPECT_EQ(json::parse(launched->body),
            json::parse(R"(["https://a.example/","https://b.example/","https://c.example/"])"));
}

TEST_F(HostServerTest, LimitsControlSetsTheLimitsOfLaterJobs) {
  auto work = std::make_shared<job_analysis::AnalysisWork>();
  auto research = std::make_shared<research::ResearchState>();
  // The test keeps its own pointers to both states, so it can read the limits back after the
  // server has changed them.
  app_->states().add(work);
  app_->states().add(research);
  EXPECT_EQ(post("/test/limits", R"({"jobAnalysisMs": 250, "researchRequestMs": 40})")->status, 204);
  EXPECT_EQ(work->limit_ms.load(), 250);
  EXPECT_EQ(research->request_limit_ms.load(), 40);
  // A limit that the request does not name keeps its value.
  EXPECT_EQ(research->limit_ms.load(), 95'000);
  // Zero, a fraction, a number given as text, an unknown name and a body that is no object are
  // each refused.
  for (const char* refused : {R"({"jobAnalysisMs": 0})", R"({"companyResearchMs": 1.5})", R"({"jobAnalysisMs": "9"})",
                              R"({"otherMs": 9})", "[]"}) {
    EXPECT_EQ(post("/test/limits", refused)->status, 400) << refused;
  }
  // The refused bodies with 0 and "9" for this limit have left the earlier 250 in place.
  EXPECT_EQ(work->limit_ms.load(), 250);
}

TEST_F(HostServerTest, CredentialControlsReadWriteRemoveAndInjectFailures) {
  const std::string entry = "/test/credential?service=s&user=u";
  EXPECT_EQ(send("GET", entry)->status, 404);
  EXPECT_EQ(send("DELETE", entry)->status, 404);
  EXPECT_EQ(send("PUT", entry, "secret")->status, 204);
  EXPECT_EQ(send("GET", entry)->body, "secret");
  EXPECT_EQ(
      post("/test/credential/fail", R"({"service":"s","user":"u","operation":"read","message":"locked"})")->status,
      204);
  auto& store = *app_->memory().credentials;
  // The injected failure strikes a read made directly on the store, with the posted text as its
  // message.
  EXPECT_EQ(store.read("s", "u").error().message, "locked");
  EXPECT_EQ(send("GET", entry)->body, "secret");  // the control reads past the failure
  EXPECT_EQ(post("/test/credential/fail", R"({"service":"s","user":"u","operation":"read","message":null})")->status,
            204);
  // A null message lifts the failure, and the secret stored before it is still there.
  EXPECT_EQ(store.read("s", "u").value(), "secret");
  // The operation name is checked even when the message is null, so "list" is refused.
  EXPECT_EQ(post("/test/credential/fail", R"({"service":"s","user":"u","operation":"list","message":null})")->status,
            400);
  EXPECT_EQ(send("DELETE", entry)->status, 204);
  EXPECT_EQ(send("GET", entry)->status, 404);
}

TEST_F(HostServerTest, ClockMovesForwardOnlyByWholeNonNegativeSeconds) {
  const auto before = app_->account_clock()->unix_secs();
  EXPECT_EQ(post("/test/clock", R"({"advanceSeconds": 600})")->status, 204);
  // A lower bound, not an equality, because real seconds may pass between the two readings.
  EXPECT_GE(app_->account_clock()->unix_secs(), before + 600);
  for (const char* bad : {R"({"advanceSeconds": -1})", R"({"advanceSeconds": 1.5})", R"({})", "[]"}) {
    EXPECT_EQ(post("/test/clock", bad)->status, 400) << bad;
  }
}

TEST_F(HostServerTest, PromptsListsWhatWasAsked) {
  (void)app_->memory().prompt->ask_secret({"Caption", "Message", "_Cancel", "_OK"});
  // The buttons are listed with cancel before OK, in the order the request gave them.
  EXPECT_EQ(json::parse(send("GET", "/test/prompts")->body),
            json::parse(R"([{"caption":"Caption","message":"Message","buttons":["_Cancel","_OK"]}])"));
}

TEST_F(HostServerTest, SaveDialogAnswersAreQueuedAndRequestsListed) {
  // One request queues three answers, which the save_file calls below use up in this order.
  EXPECT_EQ(post("/test/save-dialog", R"([{"path": "/tmp/a.md"}, {"cancel": true}, {"uri": "sftp://h/f"}])")->status,
            204);
  for (const char* bad : {R"([{"path": "relative.md"}])", R"([{"path": "/tmp/../etc/a.md"}])",
                          R"([{"path": "/tmp/./a.md"}])", R"([{"path": "/tmp/a\u0000.md"}])", R"([{"cancel": false}])",
                          R"({"path": "/a"})", R"([{"path": "/a", "cancel": true}])"}) {
    EXPECT_EQ(post("/test/save-dialog", bad)->status, 400) << bad;
  }
  auto& dialogs = app_->memory().dialogs;
  const platform::SaveFileRequest request{
      "settings", {{"Kalender", {"ics"}}}, "interview.ics", {"Ekspor ke kalender", "_Simpan", "_Batal"}};
  EXPECT_EQ(dialogs.save_file(request).path, "/tmp/a.md");
  EXPECT_EQ(dialogs.save_file(request).outcome, platform::FileChoice::Outcome::Cancelled);
  EXPECT_EQ(dialogs.save_file(request).outcome, platform::FileChoice::Outcome::NotAPath);
  EXPECT_EQ(dialogs.save_file(request).outcome, platform::FileChoice::Outcome::Cancelled);  // the queue is empty
  const auto listed = json::parse(send("GET", "/test/save-dialog")->body);
  // The fourth request counts as well, although it found no answer waiting.
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0], json::parse(R"({"title":"Ekspor ke kalender","window":"settings",
                                       "filters":[{"name":"Kalender","extensions":["ics"]}],
                                       "proposedName":"interview.ics"})"));
}

TEST_F(HostServerTest, EmitRefusesWhatThePageBridgeRefuses) {
  EventReader events(port_, token_);
  ASSERT_TRUE(events.connected());
  // The payload is pasted in as text, so the server's own parsing has to cope with its depth.
  const auto emit = [&](const std::string& payload) {
    return post("/test/emit", R"({"event": "probe", "payload": )" + payload + "}");
  };
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Within the object, 127 levels of payload are the bridge's 128.
  EXPECT_EQ(emit(nested(127))->status, 204);
  EXPECT_EQ((*events.next())["event"], "probe");
  // 128 levels of payload make 129 with the object around them, the first depth over the limit.
  // The 100,000 levels must get an ordinary refusal too, not a lost connection.
  for (const std::size_t depth : {128, 100'000}) {
    const auto refused = emit(nested(depth));
    ASSERT_TRUE(refused) << depth;
    EXPECT_EQ(refused->status, 400) << depth;
    EXPECT_EQ(refused->body, "nested deeper than 128 levels") << depth;
  }
  const auto large = emit("\"" + std::string(platform::kMaxArgumentsBytes, 'a') + "\"");
  EXPECT_EQ(large->status, 400);
  EXPECT_EQ(large->body, "larger than 8388608 bytes");
  EXPECT_EQ(post("/test/emit", R"({"payload": 1})")->status, 400);
}

TEST(EventHub, DropsAClientThatFallsTooFarBehind) {
  EventHub hub;
  auto stalled = hub.subscribe();
  auto reading = hub.subscribe();
  // The loop publishes kEventBacklog + 1 events. The reading client empties its queue each time,
  // while the stalled one is full after kEventBacklog and is dropped by the last event.
  for (std::size_t i = 0; i <= kEventBacklog; ++i) {
    hub.publish("tick", i);
    ASSERT_TRUE(reading.try_recv());
  }
  std::size_t queued = 0;
  while (stalled.try_recv()) ++queued;
  EXPECT_EQ(queued, kEventBacklog);
  // The deadline is already reached, so an open but empty queue could not give Closed here. What
  // was queued before the drop could still be read above.
  EXPECT_EQ(stalled.recv_until(std::chrono::steady_clock::now()).error(), rt::RecvError::Closed);
  hub.publish("after", nullptr);
  EXPECT_TRUE(reading.try_recv());
}

TEST_F(HostServerTest, NotificationsFailOnRequestAndShownOnesAreListed) {
  auto& notifications = app_->memory().notifications;
  EXPECT_TRUE(notifications.notify("T", "shown"));
  EXPECT_EQ(post("/test/notifications", R"({"fail": "no daemon", "delayMs": 0})")->status, 204);
  // A refused notification is missing from the list at the end, unlike a refused address of the
  // launcher.
  EXPECT_FALSE(notifications.notify("T", "refused"));
  EXPECT_EQ(post("/test/notifications", R"({"fail": null, "delayMs": 0})")->status, 204);
  EXPECT_EQ(post("/test/notifications", R"({"fail": null, "delayMs": -1})")->status, 400);
  EXPECT_EQ(json::parse(send("GET", "/test/notifications")->body), json::parse(R"([{"title":"T","body":"shown"}])"));
}

TEST_F(HostServerTest, TheCoreWallClockIsFixedAndFreed) {
  EXPECT_EQ(post("/test/clock", R"({"unixMs": 1767225600000})")->status, 204);
  EXPECT_EQ(base::now_unix_millis(), 1767225600000);
  EXPECT_EQ(post("/test/clock", R"({"unixMs": "soon"})")->status, 400);
  EXPECT_EQ(post("/test/clock", R"({"unixMs": null})")->status, 204);
  // Once freed, the clock follows the machine again, which must be past the fixed instant for this
  // to hold. The clock is read through a free function, so a time left fixed would reach later
  // tests in this process.
  EXPECT_GT(base::now_unix_millis(), 1767225600000);
}

TEST_F(HostServerTest, AReminderCheckNeedsARunningScheduler) {
  EXPECT_EQ(post("/test/reminders/check", "")->status, 409);
  app_->states().add(std::make_shared<reminders::ReminderState>());
  // A registered state is not enough: its scheduler was never started, so the answer stays 409.
  EXPECT_EQ(post("/test/reminders/check", "")->status, 409);
}

TEST_F(HostServerTest, StreamsOfClientsThatLeftFreeTheirWorkers) {
  // More streams than the server has workers, each closed by its client while
  // no event comes: the workers must notice and come back for the calls.
  for (int i = 0; i < 40; ++i) {
    EventReader events(port_, token_);
    ASSERT_TRUE(events.connected());
  }
  httplib::Client client("127.0.0.1", port_);
  // The call may have to wait until a worker has noticed its closed stream, so it gets more time
  // than the client in post.
  client.set_read_timeout(std::chrono::seconds(60));
  auto answer = client.Post("/invoke/session_export_md", {{"Authorization", "Bearer " + token_}},
                            R"({"sessionId": "s"})", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

}  // namespace
}  // namespace parlune::host
