// A live session through the real parlune_test_host: espeak-ng speech played
// by an in-memory loopback device, the real voice model, the loopback fake of
// the AI services named through the environment, the copilot events read from
// GET /events, and the stored rows read back with the sqlite3 tool.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "audio/wav.h"
#include "event_reader.h"
#include "host_process.h"
#include "support/answer_path.h"
#include "support/fake_ai_server.h"
#include "support/fake_managed_service.h"
#include "support/process.h"
#include "support/raw_http_peer.h"
#include "support/speech.h"
#include "support/temp_dir.h"
#include "support/tiny_whisper_model.h"

namespace parlune::host {
namespace {

using namespace std::chrono_literals;

// Each test starts a real host process, points it at fake services on this machine, plays
// synthesised speech into it and follows what comes out. LiveHost ties this together: it passes
// the service origins through the environment, sends commands and test controls over HTTP, and
// reads the event stream. Events are read only while a test waits in until or named, and until
// keeps the copilot events it passes for later checks. The usual order is to script the fakes,
// start the host, store a key or session, add the audio device and then start the session. Stored
// rows are read from the host's database by a separate tool.
constexpr char kQuestion[] = "Tell me about your last project?";
constexpr char kAnswer[] = "<type>BEHAVIORAL</type><script>I led the billing rewrite.</script><points></points>";

// Returns the bytes of the whole WAV file, or an empty string when the speech could not be made,
// which callers check first. The file name is fixed, so a second call with the same folder
// overwrites the first.
std::string spoken_wav(const std::string& text, const std::filesystem::path& folder, std::uint32_t rate,
                       std::uint16_t channels) {
  const auto path = folder / "speech.wav";
  if (!test::speak_to_wav(text, path, rate, channels)) return {};
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The managed service a host reaches, with the certificate it trusts written into `folder`.
struct ManagedService {
  // Held by reference, so the service must outlive each use of this struct.
  test::FakeManagedService& service;
  std::filesystem::path folder;
};

// One host with the fake as both providers, its control section and its
// copilot events, which it keeps in arrival order.
class LiveHost {
 public:
  // Only the origin is taken from the fake here. Without a data folder, HostProcess is left to its
  // default.
  LiveHost(test::FakeAiServer& fake, std::optional<std::filesystem::path> data_folder = std::nullopt)
      : LiveHost(fake.openai_origin(), std::move(data_folder)) {}
  // Both providers at that origin.
  explicit LiveHost(const std::string& ai_origin, std::optional<std::filesystem::path> data_folder = std::nullopt)
      : host_(start(ai_origin, std::move(data_folder))),
        client_(host_->client()),
        events_(host_->port(), host_->token()) {}
  LiveHost(test::FakeAiServer& fake, const ManagedService& managed)
      : host_(start(fake, managed)), client_(host_->client()), events_(host_->port(), host_->token()) {}

  // Tests check this before they send a command, so the event stream is already open when the
  // first session event comes.
  bool ready() const { return host_->started() && events_.connected(); }
  HostProcess& process() { return *host_; }
  httplib::Client& client() { return client_; }
  // Holds what until has read so far, including the event it returned. Nothing is read in the
  // background.
  const std::vector<nlohmann::json>& copilot_events() const { return copilot_; }

  // Gives status 0 and null when no response came. A body that is not JSON gives a discarded value
  // instead of an exception, so the caller can still check the status.
  std::pair<int, nlohmann::json> invoke(const std::string& name,
                                        const nlohmann::json& arguments = nlohmann::json::object()) {
    auto response = client_.Post("/invoke/" + name, arguments.dump(), "application/json");
    if (!response) return {0, nullptr};
    return {response->status, nlohmann::json::parse(response->body, nullptr, false)};
  }

  // Status 0 stands for a request that got no response, so comparing with the expected status
  // fails cleanly.
  int post(const std::string& path, const std::string& body, const char* type = "application/json") {
    auto response = client_.Post(path, body, type);
    return response ? response->status : 0;
  }

  // Reads the stream until a copilot event of that type (and predicate)
  // arrives; nothing once the session has stopped or its answer failed first,
  // or when `limit` has passed in all: the audio thread's metrics keep the
  // stream going, so only a bound on the whole wait ends it.
  std::optional<nlohmann::json> until(const std::string& type, std::function<bool(const nlohmann::json&)> also = {},
                                      std::chrono::seconds limit = 60s) {
    // The deadline is fixed once, before the loop, so frames that keep coming cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (auto frame = events_.next_before(deadline)) {
      if ((*frame)["event"] != "copilot-event") continue;
      // Kept before it is tested, so copilot_events also holds the event that ended the wait.
      copilot_.push_back((*frame)["payload"]);
      const auto& event = copilot_.back();
      // The match comes before the check for a bad end. That order lets a test wait for the
      // stopped state itself, which would otherwise count as a failure.
      if (event["type"] == type && (!also || also(event["payload"]))) return event;
      // These events mean that the awaited one will hardly come, so the wait ends here and does
      // not run to its limit.
      if (event["type"] == "generationFailed" ||
          (event["type"] == "sessionState" && event["payload"]["state"] == "stopped")) {
        ADD_FAILURE() << "waiting for " << type << ", the session came to " << event.dump();
        return std::nullopt;
      }
    }
    ADD_FAILURE() << "no " << type << " came within " << limit.count() << " s";
    return std::nullopt;
  }

  // Reads the stream until an event of that name arrives, within `limit` in all.
  std::optional<nlohmann::json> named(const std::string& name, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (auto frame = events_.next_before(deadline)) {
      if ((*frame)["event"] == name) return frame;
    }
    return std::nullopt;
  }

  // The tool separates columns with | and ends each row with a newline, hence expected texts such
  // as "1|0\n". If it fails, the marker text matches no expected value.
  std::string sql(const std::string& query) {
    return test::program_output({"sqlite3", (host_->data_folder() / "mirtoai.db").string(), query})
        .value_or("<sqlite3 failed>");
  }

 private:
  static std::unique_ptr<HostProcess> start(const std::string& origin, std::optional<std::filesystem::path> folder) {
    // The child process inherits the environment, so the origins must be set before it is created.
    // They are removed again afterwards so that a later host in this test program does not pick
    // them up.
    setenv("PARLUNE_TEST_OPENAI_ORIGIN", origin.c_str(), 1);
    setenv("PARLUNE_TEST_GROQ_ORIGIN", origin.c_str(), 1);
    auto host = folder ? std::make_unique<HostProcess>(*folder) : std::make_unique<HostProcess>();
    unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
    unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
    return host;
  }

  static std::unique_ptr<HostProcess> start(test::FakeAiServer& fake, const ManagedService& managed) {
    const auto ca = managed.folder / "managed-ca.pem";
    // The unnamed stream is closed at the end of this statement, so the certificate is completely
    // written before the host starts.
    std::ofstream(ca) << managed.service.certificate_pem();
    setenv("PARLUNE_TEST_MANAGED_ORIGIN", managed.service.origin().c_str(), 1);
    setenv("PARLUNE_TEST_MANAGED_CA", ca.c_str(), 1);
    // The other start sets and clears the two provider origins itself, while the managed settings
    // around it stay in force until it returns.
    auto host = start(fake.openai_origin(), std::nullopt);
    unsetenv("PARLUNE_TEST_MANAGED_ORIGIN");
    unsetenv("PARLUNE_TEST_MANAGED_CA");
    return host;
  }

  // Must stay the first member: the client and the event reader are built from the running host.
  // They are also destroyed before it.
  std::unique_ptr<HostProcess> host_;
  httplib::Client client_;
  EventReader events_;
  std::vector<nlohmann::json> copilot_;
};

// The key test of secret_configure meets the fake's model list.
void answer_key_tests(test::FakeAiServer& fake) {
  // An empty model list is enough for the key to be accepted. Other requests that reach this
  // handler get 500.
  fake.otherwise([](const test::PeerRequest& request, httplib::Response& response) {
    if (request.path.ends_with("/v1/models")) {
      response.set_content(R"({"object":"list","data":[]})", "application/json");
    } else {
      response.status = 500;
    }
  });
}

void configure_openai_key(LiveHost& host) {
  // The prompt answer has to be queued first, since secret_configure asks for the key while it
  // runs.
  ASSERT_EQ(host.post("/test/prompt", R"(["sk-typed"])"), 204);
  ASSERT_EQ(host.invoke("secret_configure", {{"provider", "openAi"}}).first, 200);
}

// Goes with until("sessionState", ...), which passes the payload and not the whole event.
bool is_stopped(const nlohmann::json& payload) { return payload["state"] == "stopped"; }

// Gives two flags: whether the end is stored, and whether the session is listed as interrupted.
// "0|0" is a session still running, "1|0" one that was closed normally and "1|1" one repaired
// after a crash.
std::string session_row(LiveHost& host, const std::string& id) {
  return host.sql(
      "SELECT ended_at IS NOT NULL, EXISTS(SELECT 1 FROM interrupted_sessions i WHERE i.session_id = s.id) "
      "FROM sessions s WHERE s.id = '" +
      id + "'");
}

TEST(TestHostLiveSession, SpeechBecomesStreamedEventsAndStoredRows) {
  // Declared before the host, so it is destroyed after it and can answer for as long as the host
  // runs.
  test::FakeAiServer fake;
  answer_key_tests(fake);
  fake.answer(test::kOpenAiTranscriptions,
              test::sse_answer({test::transcript_delta("Tell me "), test::transcript_delta("about your last project?"),
                                test::transcript_done(kQuestion)}));
  // The answer is cut in the middle of its script text. The two pieces joined give kAnswer.
  fake.answer_always(test::kResponses,
                     test::sse_answer({test::responses_delta("<type>BEHAVIORAL</type><script>I led "),
                                       test::responses_delta("the billing rewrite.</script><points></points>"),
                                       test::responses_completed(40, 12)}));
  test::TempDir scratch;
  const auto wav = spoken_wav(kQuestion, scratch.path(), 16000, 1);
  ASSERT_FALSE(wav.empty());
  LiveHost host(fake);
  ASSERT_TRUE(host.ready()) << host.process().output();
  configure_openai_key(host);
  // The device is in place before the session starts, so there is something to capture.
  ASSERT_EQ(host.post("/test/audio/loopback?name=Speakers", wav, "audio/wav"), 204);

  const auto started = host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}});
  ASSERT_EQ(started.first, 200) << started.second;
  // Once this returns, the events up to the end of the answer have been collected, and the checks
  // below need no further reading.
  ASSERT_TRUE(host.until("generationCompleted"));

  const auto& events = host.copilot_events();
  const auto path = test::answer_path_types(events);
  const auto find_event = [&](const std::string& type) {
    const auto found =
        std::find_if(events.begin(), events.end(), [&](const auto& event) { return event["type"] == type; });
    return found == events.end() ? nlohmann::json() : *found;
  };
  // The first two events are fixed: the arming state, then metrics that still count nothing.
  EXPECT_EQ(events.at(0)["payload"]["state"], "arming");
  ASSERT_EQ(events.at(1)["type"], "sessionMetrics");
  EXPECT_EQ(events.at(1)["payload"]["metrics"]["sttRequests"], 0);
  // Before the first transcription there is no duration, which is reported as null and not as 0.
  EXPECT_TRUE(events.at(1)["payload"]["metrics"]["lastSttMs"].is_null());
  EXPECT_EQ(events.at(1)["payload"]["metrics"]["generationEnabled"], true);

  std::vector<std::string> partials;
  // A set, so that its size shows whether all partial texts belong to one segment.
  std::set<std::string> segments;
  for (const auto& event : events) {
    if (event["type"] != "transcriptPartial") continue;
    segments.insert(event["payload"]["segmentId"].get<std::string>());
    EXPECT_EQ(event["payload"]["source"], "interviewer");
    partials.push_back(event["payload"]["text"]);
  }
  EXPECT_EQ(segments.size(), 1u);
  // A partial carries the text so far, not the new piece: "Tell me " and "about your last
  // project?" come as "Tell me " and then the whole question. The empty text at the end clears the
  // partial.
  EXPECT_EQ(partials, (std::vector<std::string>{"Tell me ", kQuestion, ""}));

  const auto& final_event = find_event("transcriptFinal");
  EXPECT_EQ(final_event["payload"]["text"], kQuestion);
  EXPECT_EQ(final_event["payload"]["provider"], "API utama");
  EXPECT_LT(test::index_in(path, "transcriptPartial"), test::index_in(path, "transcriptFinal"));
  ASSERT_LT(test::index_in(path, "transcriptFinal"), test::index_in(path, "generationStarted"));
  const auto& generation = find_event("generationStarted");
  EXPECT_EQ(generation["payload"]["mode"], "teleprompter");
  EXPECT_EQ(generation["payload"]["model"], "gpt-6-luna");
  // Retrieval is reported directly after the start of the answer, even with no sources, and then
  // as an empty array.
  ASSERT_EQ(test::index_in(path, "knowledgeRetrieved"), test::index_in(path, "generationStarted") + 1);
  EXPECT_EQ(find_event("knowledgeRetrieved")["payload"]["sources"], nlohmann::json::array());
  std::uint32_t seq = 0;
  std::string streamed;
  for (const auto& event : events) {
    if (event["type"] != "tokenDelta") continue;
    EXPECT_EQ(event["payload"]["requestId"], generation["payload"]["requestId"]);
    // The counter is raised before it is compared, so numbering starts at 1 and a gap or a repeat
    // fails.
    EXPECT_EQ(event["payload"]["seq"], ++seq);
    streamed += event["payload"]["delta"].get<std::string>();
  }
  // The deltas reach the page with their tags, exactly as the service sent them.
  EXPECT_EQ(streamed, kAnswer);
  // The transcription request carried the key typed into the prompt.
  ASSERT_FALSE(fake.requests(test::kOpenAiTranscriptions).empty());
  EXPECT_EQ(fake.requests(test::kOpenAiTranscriptions)[0].header("Authorization"), "Bearer sk-typed");

  ASSERT_EQ(host.invoke("stop_session").first, 200);
  ASSERT_TRUE(host.until("sessionState", is_stopped));
  // A single "1" also shows that there is just one session, since each row would print a line.
  EXPECT_EQ(host.sql("SELECT ended_at IS NOT NULL FROM sessions"), "1\n");
  // Only the final question and the whole answer are stored. A stored partial would show up as an
  // extra line.
  EXPECT_EQ(host.sql("SELECT role, content FROM messages ORDER BY id"),
            std::string("interviewer|") + kQuestion + "\nassistant|" + kAnswer + "\n");
  EXPECT_EQ(host.sql("SELECT payload FROM answer_sources"), "[]\n");
  EXPECT_EQ(host.process().stop(), 0) << host.process().output();
}

// A service that ends idle connections with 408 Request Timeout, as HTTP lets
// it: three questions with quiet spells between them get three answers, and
// each question finds a connection warmed at its onset when its speech ends.
TEST(TestHostLiveSession, AServiceEndingIdleConnectionsWith408LosesNoAnswer) {
  const std::vector<std::string> questions{"Tell me about your last project?", "Why do you want this role?",
                                           "What is your greatest strength?"};
  // Atomic because the service's handler changes it while the test's own thread reads it.
  std::atomic<std::size_t> transcribed = 0;
  test::RawHttpPeer service([&](const test::RawRequest& request) -> test::RawReply {
    if (request.method == "GET" && request.path == "/v1/models") {
      return {test::http_answer(200, R"({"object":"list","data":[]})")};
    }
    if (request.path == test::kOpenAiTranscriptions) {
      // The old count picks the text: 0, 1, 2 for the three questions. An extra request would get
      // the last question again, not an index out of range, and then show up in the count checked
      // at the end.
      const auto& text = questions.at(std::min(transcribed++, questions.size() - 1));
      return {test::http_answer(200, test::transcript_done(text), "text/event-stream")};
    }
    if (request.path == test::kResponses) {
      return {test::http_answer(200, test::responses_delta(kAnswer) + test::responses_completed(40, 12),
                                "text/event-stream")};
    }
    return {test::http_answer(500, "{}")};
  });
  std::vector<float> audio;
  for (const auto& question : questions) {
    const auto spoken = test::spoken_samples(question, 16000, 1);
    ASSERT_FALSE(spoken.empty());
    // Dividing by 32768 brings 16-bit samples into -1 to just under 1: -32768 becomes -1.0 and
    // 16384 becomes 0.5.
    for (auto sample : spoken) audio.push_back(static_cast<float>(sample) / 32768.0F);
    // At 16,000 samples a second, 4 * 16000 zeros add 64,000 samples of silence, which also
    // separate one question from the next.
    audio.resize(audio.size() + 4 * 16000, 0.0F);  // a quiet spell of four seconds
  }
  // The three questions form a single recording, so the quiet spells pass as it plays.
  const auto wav = audio::encode_wav(audio);
  LiveHost host(service.url(""));
  ASSERT_TRUE(host.ready()) << host.process().output();
  configure_openai_key(host);
  ASSERT_EQ(host.post("/test/audio/loopback?name=Speakers",
                      std::string(reinterpret_cast<const char*>(wav.data()), wav.size()), "audio/wav"),
            204);
  ASSERT_EQ(host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}}).first, 200);

  for (const auto& question : questions) {
    SCOPED_TRACE(question);
    // Waiting for this question's own text ties each round to its question, so an answer cannot be
    // counted for the wrong one.
    ASSERT_TRUE(host.until("transcriptFinal", [&](const nlohmann::json& p) { return p["text"] == question; }));
    ASSERT_TRUE(host.until("generationCompleted"));
    // The quiet spell: the service ends every idle connection.
    service.write_to_idle(test::http_answer(408, "", "text/plain", "Connection: close\r\n"), true);
  }
  const auto requests = service.requests();
  std::size_t answers = 0;
  std::size_t questions_seen = 0;
  // Looks at the whole log at the end, since requests from all three rounds and the key test are
  // mixed in it.
  for (const auto& request : requests) {
    if (request.path == test::kResponses) ++answers;
    if (request.path != test::kOpenAiTranscriptions) continue;
    // Each question's transcription went on a connection already open before its speech ended.
    EXPECT_GT(request.on_connection, 0u) << "question " << ++questions_seen;
  }
  // Exactly three of each: a lost request gives fewer, and one that reached the service twice
  // gives more.
  EXPECT_EQ(transcribed, 3u);
  EXPECT_EQ(answers, 3u);
  ASSERT_EQ(host.invoke("stop_session").first, 200);
  EXPECT_EQ(host.process().stop(), 0) << host.process().output();
}

TEST(TestHostLiveSession, TheCancelShortcutEndsAHeldAnswerAndQuittingPersistsTheSession) {
  test::FakeAiServer fake;
  answer_key_tests(fake);
  fake.answer(test::kOpenAiTranscriptions, test::sse_answer({test::transcript_done(kQuestion)}));
  // Hold keeps the response open after the first piece, so the answer is surely unfinished when
  // the shortcut comes.
  fake.answer(test::kResponses, test::sse_answer({test::responses_delta("<type>BEHAVIORAL</type><script>I led ")},
                                                 test::FakeAnswer::End::Hold));
  test::TempDir scratch;
  // Plays 48 kHz stereo, where the other tests use 16 kHz mono, so the capture also has to handle
  // a different format.
  const auto wav = spoken_wav(kQuestion, scratch.path(), 48000, 2);
  ASSERT_FALSE(wav.empty());
  LiveHost host(fake);
  ASSERT_TRUE(host.ready()) << host.process().output();
  configure_openai_key(host);
  ASSERT_EQ(host.post("/test/audio/loopback?name=Speakers", wav, "audio/wav"), 204);
  ASSERT_EQ(host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}}).first, 200);

  // A first piece proves that the answer is under way, and its requestId shows below that this
  // very answer was cancelled.
  const auto delta = host.until("tokenDelta");
  ASSERT_TRUE(delta);
  ASSERT_EQ(host.post("/test/shortcut", R"({"combo":"Ctrl+Alt+X","pressed":true})"), 204);
  const auto cancelled = host.until("generationCancelled");
  ASSERT_TRUE(cancelled);
  EXPECT_EQ((*cancelled)["payload"]["requestId"], (*delta)["payload"]["requestId"]);
  EXPECT_EQ((*cancelled)["payload"]["reason"], "userCancel");

  // Quitting mid-session persists it: the end is written, nothing is left to repair.
  const std::string id = host.sql("SELECT id FROM sessions").substr(0, 36);
  (void)host.invoke("app_exit");
  // The result of app_exit is ignored, as the host may be gone before it answers. What counts is
  // its exit code here.
  EXPECT_EQ(host.process().stop(), 0) << host.process().output();
  EXPECT_EQ(session_row(host, id), "1|0\n");
  // The cancelled answer leaves no message, although part of it had already been streamed.
  EXPECT_EQ(host.sql("SELECT count(*) FROM messages WHERE role = 'assistant'"), "0\n");
}

// A meeting on the local engine needs no key. Killed mid-session, the next
// host on that folder repairs the row; a later session that loses its device
// ends by itself and is closed by its finalisation.
TEST(TestHostLiveSession, LocalEngineMeetingSurvivesACrashAndALostDevice) {
  test::FakeAiServer fake;
  test::TempDir folder;
  // Both hosts get this folder, which is how the second one finds what the first left behind.
  const auto data = folder.path() / "data";
  const auto wav = spoken_wav("Let us review the quarterly numbers now.", folder.path(), 16000, 1);
  ASSERT_FALSE(wav.empty());
  const nlohmann::json model = {{"model", "tiny"}, {"path", test::tiny_whisper_model_file().string()}};
  // Needed for each host, because the model path and the audio device are given to a running
  // process.
  const auto prepare = [&](LiveHost& host) {
    ASSERT_EQ(host.post("/test/local-model", model.dump()), 204);
    ASSERT_EQ(host.post("/test/audio/loopback?name=Speakers", wav, "audio/wav"), 204);
  };

  // Declared outside the block because the id is needed after the first host is gone.
  std::string crashed;
  {
    LiveHost host(fake, data);
    ASSERT_TRUE(host.ready()) << host.process().output();
    // An unknown model name and a missing file are both refused before the usable model is given.
    EXPECT_EQ(host.post("/test/local-model", R"({"model":"huge","path":"/dev/null"})"), 400);
    EXPECT_EQ(host.post("/test/local-model", R"({"model":"tiny","path":"/nonexistent/model.bin"})"), 400);
    prepare(host);
    ASSERT_EQ(host.invoke("assistant_save", {{"config", {{"mode", "meeting"}}}}).first, 200);
    ASSERT_EQ(
        host.invoke("set_ai_engines", {{"transcriptionEngine", "localWhisper"}, {"localWhisperModel", "tiny"}}).first,
        200);
    const auto started = host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}});
    ASSERT_EQ(started.first, 200) << started.second;
    crashed = started.second.get<std::string>();

    const auto metrics = [](const nlohmann::json& payload) { return payload["metrics"]; };
    // Seeing the loading flag as true first makes the later false a real change and not just the
    // starting value.
    ASSERT_TRUE(host.until("sessionMetrics", [&](const auto& p) { return metrics(p)["modelLoading"] == true; }));
    // The segment is cut within seconds; the local decode of it is what a
    // loaded machine slows (from a fraction of a second to tens of seconds).
    const auto processed = host.until(
        "sessionMetrics", [&](const auto& p) { return metrics(p)["localProcessingRatio"].is_number(); }, 180s);
    ASSERT_TRUE(processed);
    EXPECT_EQ((*processed)["payload"]["metrics"]["modelLoading"], false);
    // The remaining checks show a local transcription with at least one segment, and answers
    // switched off for a meeting.
    EXPECT_EQ((*processed)["payload"]["metrics"]["localTranscription"], true);
    EXPECT_GE((*processed)["payload"]["metrics"]["localSegments"], 1);
    EXPECT_EQ((*processed)["payload"]["metrics"]["generationEnabled"], false);
    EXPECT_EQ(fake.requests(test::kOpenAiTranscriptions).size(), 0u);
    EXPECT_EQ(session_row(host, crashed), "0|0\n");
    // A kill gives the host no chance to write the end, so the row stays as it was just read,
    // "0|0".
    host.process().kill();
  }

  LiveHost host(fake, data);
  ASSERT_TRUE(host.ready()) << host.process().output();
  // Checked before the new session starts, so the repair belongs to the start of the host alone.
  EXPECT_EQ(session_row(host, crashed), "1|1\n");
  prepare(host);
  // Neither the mode, the engine nor the consent is given again; the first host dealt with them on
  // the same data folder.
  const auto started = host.invoke("start_session", {{"profileId", ""}});
  ASSERT_EQ(started.first, 200) << started.second;
  const std::string id = started.second.get<std::string>();
  // An unknown device name gives 404 and leaves the real one running, which the next call removes
  // to play the lost device.
  EXPECT_EQ(host.client().Delete("/test/audio/loopback?name=Nobody")->status, 404);
  ASSERT_EQ(host.client().Delete("/test/audio/loopback?name=Speakers")->status, 204);
  // The alert has to come before the stop, since until fails when the session stops during this
  // wait.
  ASSERT_TRUE(host.until("systemAlert"));
  ASSERT_TRUE(host.until("sessionState", is_stopped));
  // The finalisation runs after the session's tasks have ended and announces
  // nothing: look at the row until it is closed.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Polls for at most 30 seconds. The check after the loop decides the outcome, so running out of
  // time shows the last row read.
  while (session_row(host, id) != "1|0\n" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(session_row(host, id), "1|0\n");
  EXPECT_EQ(host.process().stop(), 0) << host.process().output();
}

// Signed in with sharing on, an interview shares exactly its final transcript
// once it has stopped; a meeting never asks the service.
TEST(TestHostLiveSession, AnInterviewSharesItsFinalTranscriptAndAMeetingNothing) {
  test::FakeAiServer fake;
  answer_key_tests(fake);
  fake.answer(test::kOpenAiTranscriptions,
              test::sse_answer({test::transcript_delta("Tell me"), test::transcript_done(kQuestion)}));
  fake.answer_always(test::kResponses,
                     test::sse_answer({test::responses_delta(kAnswer), test::responses_completed(4, 2)}));
  test::FakeManagedService service;
  // The account has accepted and switched on sharing, and the sharingSince time must come back as
  // the consentEpoch of the share.
  service.state().privacy = {{"version", "2026-11-03"},
                             {"accepted", true},
                             {"sharing", true},
                             {"sharedCount", 0},
                             {"sharingSince", "2026-12-27T09:00:11.000Z"}};
  test::TempDir scratch;
  const auto wav = spoken_wav(kQuestion, scratch.path(), 16000, 1);
  ASSERT_FALSE(wav.empty());
  LiveHost host(fake, ManagedService{service, scratch.path()});
  ASSERT_TRUE(host.ready()) << host.process().output();
  // The sign-in is placed straight into the credential store, so no login has to be played
  // through. It must be there before the session starts.
  ASSERT_EQ(host.client()
                .Put("/test/credential?service=quarel-managed-account&user=session",
                     service.stored_session("rina@example.com"), "text/plain")
                ->status,
            204);
  configure_openai_key(host);
  ASSERT_EQ(host.post("/test/audio/loopback?name=Speakers", wav, "audio/wav"), 204);

  const auto started = host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}});
  ASSERT_EQ(started.first, 200) << started.second;
  ASSERT_TRUE(host.until("generationCompleted"));
  ASSERT_EQ(host.invoke("stop_session").first, 200);
  ASSERT_TRUE(host.until("sessionState", is_stopped));
  // This is an event of its own name and comes after the stop, so until would pass over it.
  const auto finished = host.named("community-share-finished");
  ASSERT_TRUE(finished);
  const std::string session_id = (*finished)["payload"]["sessionId"];
  // The whole payload is compared, so an additional field would fail as well. The id in it is
  // checked against the shared body below.
  EXPECT_EQ((*finished)["payload"], (nlohmann::json{{"sessionId", session_id}, {"saved", true}, {"failed", false}}));
  const auto shares = service.requests("/v1/community/interviews/share");
  ASSERT_EQ(shares.size(), 1u);
  const auto body = nlohmann::json::parse(shares[0].body);
  // One entry, although a partial text was streamed before the final one: partials are not shared.
  ASSERT_EQ(body["transcript"].size(), 1u);
  EXPECT_EQ(body["transcript"][0]["text"], kQuestion);
  EXPECT_EQ(body["transcript"][0]["channel"], "system");
  EXPECT_EQ(body["sessionId"], session_id);
  EXPECT_EQ(body["consentEpoch"], "2026-12-27T09:00:11.000Z");
  EXPECT_EQ(shares[0].body.find("BEHAVIORAL"), std::string::npos);  // never an answer

  // The interview has already asked for the privacy state, so the meeting is measured against this
  // count and not against zero.
  const auto asked = service.requests("/v1/community/privacy").size();
  ASSERT_EQ(host.invoke("assistant_save", {{"config", {{"mode", "meeting"}}}}).first, 200);
  ASSERT_EQ(host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}}).first, 200);
  ASSERT_EQ(host.invoke("stop_session").first, 200);
  ASSERT_TRUE(host.until("sessionState", is_stopped));
  EXPECT_EQ(service.requests("/v1/community/privacy").size(), asked);
  // Still the one share of the interview, so the meeting has added none.
  EXPECT_EQ(service.requests("/v1/community/interviews/share").size(), 1u);
  EXPECT_EQ(host.process().stop(), 0) << host.process().output();
}

// On the managed service a session hears and answers through it, and signing
// out ends the session first, with its end stored.
TEST(TestHostLiveSession, AManagedSessionRunsOnTheServiceAndEndsWithTheSignOut) {
  // The provider fake gets no answers here. It is present so that a request sent to it by mistake
  // would be recorded.
  test::FakeAiServer fake;
  test::FakeManagedService service;
  service.state().transcript = kQuestion;
  // Joined, the two pieces give kAnswer, which the streamed text is compared with.
  service.state().answer_pieces = {"<type>BEHAVIORAL</type><script>I led ",
                                   "the billing rewrite.</script><points></points>"};
  test::TempDir scratch;
  const auto wav = spoken_wav(kQuestion, scratch.path(), 16000, 1);
  ASSERT_FALSE(wav.empty());
  LiveHost host(fake, ManagedService{service, scratch.path()});
  ASSERT_TRUE(host.ready()) << host.process().output();
  ASSERT_EQ(host.client()
                .Put("/test/credential?service=quarel-managed-account&user=session",
                     service.stored_session("rina@example.com"), "text/plain")
                ->status,
            204);
  // The access mode is chosen before the start, and no provider key is stored in this test.
  ASSERT_EQ(host.invoke("assistant_save", {{"config", {{"accessMode", "managedPreview"}}}}).first, 200);
  ASSERT_EQ(host.post("/test/audio/loopback?name=Speakers", wav, "audio/wav"), 204);

  const auto started = host.invoke("start_session", {{"profileId", ""}, {"consentAccepted", true}});
  ASSERT_EQ(started.first, 200) << started.second;
  const auto final_text = host.until("transcriptFinal");
  ASSERT_TRUE(final_text);
  EXPECT_EQ((*final_text)["payload"]["text"], kQuestion);
  ASSERT_TRUE(host.until("generationCompleted"));
  std::string streamed;
  for (const auto& event : host.copilot_events()) {
    if (event["type"] == "tokenDelta") streamed += event["payload"]["delta"].get<std::string>();
  }
  EXPECT_EQ(streamed, kAnswer);
  const auto transcriptions = service.requests("/v1/ai/transcriptions");
  ASSERT_FALSE(transcriptions.empty());
  // The managed service receives the speech as a WAV file.
  EXPECT_EQ(transcriptions[0].header("Content-Type"), "audio/wav");
  ASSERT_FALSE(service.requests("/v1/ai/answers").empty());
  EXPECT_TRUE(fake.requests(test::kOpenAiTranscriptions).empty());  // no own key in use
  EXPECT_TRUE(fake.requests(test::kResponses).empty());

  // The session is still running and stop_session is not called, so the stop awaited below comes
  // from the sign-out.
  const auto signed_out = host.invoke("account_logout");
  ASSERT_EQ(signed_out.first, 200) << signed_out.second;
  EXPECT_EQ(signed_out.second, true);
  ASSERT_TRUE(host.until("sessionState", is_stopped));
  EXPECT_EQ(host.sql("SELECT ended_at IS NOT NULL FROM sessions"), "1\n");
  // The stored sign-in is gone from the credential store, so a later start would not find it.
  EXPECT_EQ(host.client().Get("/test/credential?service=quarel-managed-account&user=session")->status, 404);
  EXPECT_EQ(host.process().stop(), 0) << host.process().output();
}

}  // namespace
}  // namespace parlune::host
