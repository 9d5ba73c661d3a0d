/*
 * Drives the session commands through start, steering, correction, pause, finish, stop and the
 * finalisation after a session's end. LiveSession registers them on a test application with a
 * temporary database, a fake AI server and in-memory audio and keys; its tests start sessions,
 * then watch the recorded events and the stored rows. SessionCommands fills the session's slots by
 * hand and answers the commands from the channel itself. Commands, session and tests share those
 * slots across threads, so both fixtures end the session before the members it uses are destroyed.
 */
#include "ipc/session_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "assistant/assistant_config_record.h"
#include "base/clock.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "db/settings.h"
#include "ipc/session_commands.h"
#include "lifecycle/commands.h"
#include "platform/memory/audio_devices.h"
#include "platform/memory/memory_credential_store.h"
#include "preferences/app_preferences_record.h"
#include "records/codec.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "support/answer_path.h"
#include "support/fake_ai_server.h"
#include "support/process.h"
#include "support/speech.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::ipc {
namespace {

using namespace std::chrono_literals;
using platform::memory::DeviceSpec;
using platform::memory::Direction;
using platform::memory::MemoryAudioHost;

constexpr char kQuestion[] = "Tell me about your last project?";
// The answer with its tags. The fake service sends it in two pieces, and both the joined token
// deltas and the stored assistant row must equal it exactly.
constexpr char kAnswer[] = "<type>BEHAVIORAL</type><script>I led the billing rewrite.</script><points></points>";

// The session commands over a real database file, the loopback fake of the AI
// services, an in-memory audio host and a recorded event stream.
class LiveSession : public ::testing::Test {
 public:
  // Hands the commands the shared state they work on. The audio host is cast so that it is
  // registered under its interface, not under the in-memory class. No account state is added, and
  // the managed-service refusal further down depends on that.
  LiveSession() {
    app->states().add(std::make_shared<db::DbRepo>(db.repo()));
    app->states().add(sessions);
    app->states().add(credentials);
    app->states().add(std::static_pointer_cast<platform::AudioHost>(audio));
    app->set_executable_folder(folder.path());
    app->set_app_data_folder(folder.path() / "data");
    lifecycle::register_application_commands(commands);
  }

  // Ends a session that a test left running. Members are destroyed after this body, so the work of
  // the session has to be over before the database and the fake server go.
  ~LiveSession() override { (void)stop_session(*sessions, db.repo()); }

  void store_key(secrets::ProviderId provider) {
    (void)store->write(secrets::kServiceName, secrets::credential_user_name(provider), "sk-test");
  }

  // Stores both records with consent switched on, whatever the caller passed, because a start
  // without consent is refused. A failed ASSERT returns from this helper only; the calling test
  // goes on.
  void configure(assistant::AssistantConfig config, preferences::AppPreferences preferences = {}) {
    ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(config)));
    preferences.consentAccepted = true;
    ASSERT_TRUE(db::set_setting(db.repo(), "app_preferences", records::to_json_text(preferences)));
  }

  // The system audio speaks `text`, then stays silent.
  void speak_on_loopback(const std::string& text) {
    const auto spoken = test::spoken_samples(text, 16000, 1);
    ASSERT_FALSE(spoken.empty());
    std::vector<float> samples;
    // Maps 16-bit sample values to the range from -1.0 to just below 1.0: -32768 becomes -1.0 and
    // 16384 becomes 0.5.
    for (const auto sample : spoken) samples.push_back(static_cast<float>(sample) / 32768.0f);
    // The device is an output because the session listens to what the speakers play; speech heard
    // this way is reported with the source "interviewer". Its rate and channel count must match
    // the samples requested above, 16000 and 1.
    DeviceSpec spec;
    spec.name = "Speakers";
    spec.direction = Direction::Output;
    spec.config = {16000, 1, platform::SampleFormat::F32};
    spec.playback.push_back(platform::memory::PlaySamples{std::move(samples)});
    audio->add_device(std::move(spec));
  }

  // A refused command comes back as an answer of kind Failure with the error's JSON as its body,
  // so callers must check the kind or the body.
  platform::CommandAnswer call(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return *testing::call_command(commands, *app, name, std::move(arguments), "overlay");
  }

  // Returns a copy in order of arrival, so a list once taken does not change while the session
  // goes on sending.
  std::vector<nlohmann::ordered_json> copilot_events() const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& event : app->events()) {
      if (event.name == "copilot-event") out.push_back(event.payload);
    }
    return out;
  }

  // Waits on the event stream until an event of that type (and, when given,
  // that predicate) arrives; the first such event.
  std::optional<nlohmann::ordered_json> wait_for(const std::string& type,
                                                 std::function<bool(const nlohmann::ordered_json&)> also = {}) {
    // Each pass scans a fresh copy from the beginning, then waits until there is one more copilot
    // event than it scanned: after 3 it waits for the fourth. An event that arrives between the
    // copy and the wait already meets that count, so it is not missed. The 20 seconds apply to
    // each wait, so the whole call can take longer while other events keep coming.
    for (std::size_t seen = 0;;) {
      const auto events = copilot_events();
      for (const auto& event : events) {
        if (event["type"] == type && (!also || also(event["payload"]))) return event;
      }
      seen = app->events().size();
      if (!app->wait_for_events("copilot-event", events.size() + 1, 20s)) return std::nullopt;
      (void)seen;
    }
  }

  // Asks the sqlite3 program, a separate process, so the result shows what has been committed and
  // not what a connection here still holds open. Rows end with a line feed and columns are divided
  // by "|". If the program fails, the text returned matches none of the expected results.
  std::string sql(const std::string& query) {
    return test::program_output({"sqlite3", db.path().string(), query}).value_or("<sqlite3 failed>");
  }

  // The order of these members matters. The initialisers below use app, store and fake, which must
  // therefore be declared before sessions and credentials. Destruction runs the other way, so the
  // folder, the database and the server outlast the objects that use them.
  test::TempFolder folder;
  test::TempDatabase db;
  test::FakeAiServer fake;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<app_session::AppSessionState> sessions = std::make_shared<app_session::AppSessionState>(app);
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
  std::shared_ptr<secrets::ProviderCredentials> credentials = std::make_shared<secrets::ProviderCredentials>(
      store, secrets::ProviderOrigins{fake.openai_origin(), fake.groq_origin()});
  std::shared_ptr<MemoryAudioHost> audio = std::make_shared<MemoryAudioHost>();
  lib::CommandRegistry commands;
};

TEST_F(LiveSession, SpeechBecomesTranscriptAnswerAndStoredRows) {
  store_key(secrets::ProviderId::openAi);
  configure(assistant::AssistantConfig{});
  speak_on_loopback(kQuestion);
  // The two deltas join to the question, with the space at the end of the first, and the closing
  // event repeats the whole text.
  fake.answer(test::kOpenAiTranscriptions,
              test::sse_answer({test::transcript_delta("Tell me "), test::transcript_delta("about your last project?"),
                                test::transcript_done(kQuestion)}));
  fake.answer_always(test::kResponses,
                     test::sse_answer({test::responses_delta("<type>BEHAVIORAL</type><script>I led "),
                                       test::responses_delta("the billing rewrite.</script><points></points>"),
                                       test::responses_completed(40, 12)}));

  // An empty profileId selects the general profile, which the stored row shows below as
  // __general__.
  const auto started = call("start_session", {{"profileId", ""}});
  ASSERT_EQ(started.kind, platform::CommandAnswer::Kind::Json) << started.body;

  // Completion comes at the end of the path, so the copy taken next already holds the transcript,
  // the start of the generation and its deltas.
  ASSERT_TRUE(wait_for("generationCompleted"));
  const auto events = copilot_events();
  const auto path = test::answer_path_types(events);
  auto index_of = [&](const std::string& type) { return test::index_in(path, type); };
  EXPECT_EQ(events.at(0)["payload"]["state"], "arming");
  // These are the starting values, sent before a transcription request was made: the count is 0,
  // while a duration not yet measured is null and not 0.
  const auto& first_metrics = events.at(1);
  ASSERT_EQ(first_metrics["type"], "sessionMetrics");
  EXPECT_EQ(first_metrics["payload"]["metrics"]["sttRequests"], 0);
  EXPECT_TRUE(first_metrics["payload"]["metrics"]["lastSttMs"].is_null());
  EXPECT_EQ(first_metrics["payload"]["metrics"]["generationEnabled"], true);
  // These comparisons check order and allow other steps in between. knowledgeRetrieved is
  // stricter: it must follow generationStarted directly in the path.
  EXPECT_LT(index_of("transcriptPartial"), index_of("transcriptFinal"));
  EXPECT_LT(index_of("transcriptFinal"), index_of("generationStarted"));
  EXPECT_EQ(index_of("knowledgeRetrieved"), index_of("generationStarted") + 1);
  EXPECT_LT(index_of("generationStarted"), index_of("tokenDelta"));

  // The interim text grows within one segment and closes empty.
  std::vector<std::string> partials;
  std::string segment;
  for (const auto& event : events) {
    if (event["type"] != "transcriptPartial") continue;
    // The first partial supplies the id that the others must carry. The texts are cumulative: the
    // second holds the whole sentence, not just the newly arrived piece.
    if (segment.empty()) segment = event["payload"]["segmentId"];
    EXPECT_EQ(event["payload"]["segmentId"], segment);
    EXPECT_EQ(event["payload"]["source"], "interviewer");
    partials.push_back(event["payload"]["text"]);
  }
  EXPECT_EQ(partials, (std::vector<std::string>{"Tell me ", "Tell me about your last project?", ""}));

  const auto final_event = *wait_for("transcriptFinal");
  EXPECT_EQ(final_event["payload"]["text"], kQuestion);
  EXPECT_EQ(final_event["payload"]["provider"], "API utama");
  const auto generation = *wait_for("generationStarted");
  EXPECT_EQ(generation["payload"]["mode"], "teleprompter");
  EXPECT_EQ(generation["payload"]["model"], "gpt-6-luna");
  const std::string request_id = generation["payload"]["requestId"];
  EXPECT_EQ((*wait_for("knowledgeRetrieved"))["payload"]["sources"], nlohmann::ordered_json::array());
  std::uint32_t seq = 0;
  std::string streamed;
  for (const auto& event : events) {
    if (event["type"] != "tokenDelta") continue;
    EXPECT_EQ(event["payload"]["requestId"], request_id);
    // The numbers start at 1 and rise without a gap, since seq goes from 0 to 1 before the first
    // comparison. A lost or repeated delta would fail here.
    EXPECT_EQ(event["payload"]["seq"], ++seq);
    streamed += event["payload"]["delta"].get<std::string>();
  }
  EXPECT_EQ(streamed, kAnswer);

  ASSERT_EQ(call("stop_session").kind, platform::CommandAnswer::Kind::Json);
  // Queried right after the stop has answered, so the end time must be written before the command
  // returns.
  EXPECT_EQ(sql("SELECT title, profile_id, ended_at IS NOT NULL FROM sessions"),
            "Interview \u2014 Konteks umum|__general__|1\n");
  EXPECT_EQ(sql("SELECT role, content, provider FROM messages ORDER BY id"),
            std::string("interviewer|") + kQuestion + "|API utama\nassistant|" + kAnswer + "|API utama\n");
  // The mode is stored as JSON text, so the quotes are part of the value: 9 letters and 2 quotes
  // make 11.
  EXPECT_EQ(sql("SELECT mode, length(mode) FROM session_context"), "\"interview\"|11\n");
  EXPECT_EQ(sql("SELECT payload FROM answer_sources"), "[]\n");
  EXPECT_EQ(copilot_events().back()["payload"]["state"], "stopped");
  EXPECT_FALSE(sessions->command_sender.lock()->has_value());
  EXPECT_FALSE(sessions->active_session_id.lock()->has_value());
}

}  // namespace
}  // namespace parlune::ipc

namespace parlune::ipc {
namespace {

// One refused start. arrange may change the fixture as well as the two records, which are stored
// only after it has run.
struct Refusal {
  const char* name;
  std::function<void(LiveSession&, assistant::AssistantConfig&, preferences::AppPreferences&)> arrange;
  const char* profile_id;
  const char* expected;  // the AppError's JSON text
};

TEST_F(LiveSession, StartRefusalsComeInTheirOrderAndLeaveNoRow) {
  // Several cases break more than one rule, and that is what shows the order of the checks. The
  // teleprompter case also lacks consent and keys but is told that it needs no audio; the cases
  // without consent and with an unknown profile have no key either, yet neither mentions it.
  // Moving a check in the start command changes which error appears here.
  const Refusal refusals[] = {
      {"update installing", [](LiveSession& s, auto&, auto&) { s.sessions->update_installing = true; }, "",
       R"({"code":"Validation","messageId":"error.internal","details":"Pembaruan sedang dipasang. Tunggu aplikasi dibuka kembali."})"},
      {"shutting down", [](LiveSession& s, auto&, auto&) { s.sessions->shutting_down = true; }, "",
       R"({"code":"ShuttingDown","messageId":"error.cancelled"})"},
      {"teleprompter before consent and keys",
       [](LiveSession&, auto& config, auto& prefs) {
         config.mode = assistant::AssistantMode::teleprompter;
         prefs.consentAccepted = false;
       },
       "",
       R"({"code":"NoAudioNeeded","messageId":"error.internal","details":"Teleprompter menggunakan teks Anda tanpa sesi audio. Gunakan tombol putar teks."})"},
      {"no consent", [](LiveSession&, auto&, auto& prefs) { prefs.consentAccepted = false; }, "",
       R"({"code":"ConsentRequired","messageId":"error.consent_required","details":"Review and accept audio processing in Privacy before starting a session."})"},
      {"unknown profile", [](LiveSession&, auto&, auto&) {}, "nobody",
       R"({"code":"NotFound","messageId":"error.profile_not_found","details":"nobody"})"},
      {"only a groq key for openAi transcription",
       [](LiveSession& s, auto&, auto& prefs) {
         // With Groq chosen for the answers and its key stored, the answer side is provided for,
         // so the refusal comes from the transcription engine, which keeps its default.
         s.store_key(secrets::ProviderId::groq);
         prefs.answerProvider = secrets::ProviderId::groq;
       },
       "",
       R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Hubungkan key mesin transkripsi yang dipilih, atau pilih Lokal."})"},
      {"no answer key outside meetings",
       [](LiveSession&, auto&, auto& prefs) {
         // The local engine needs no key, so the start gets past transcription and is refused for
         // the missing answer key.
         prefs.transcriptionEngine = preferences::TranscriptionEngine::localWhisper;
       },
       "",
       R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Hubungkan key mesin jawaban yang dipilih. Catat Rapat tetap bisa dipakai untuk transkripsi tanpa rangkuman."})"},
      {"the managed service without the account state",
       [](LiveSession&, auto& config, auto&) { config.accessMode = assistant::AccessMode::managedPreview; }, "",
       R"({"code":"Internal","messageId":"error.internal"})"},
  };
  for (const auto& refusal : refusals) {
    LiveSession& s = *this;
    // Takes back what earlier cases did to the shared fixture. A flag or the Groq key left over
    // would change the error of the cases that follow; config and prefs are new in each round
    // anyway.
    s.sessions->update_installing = false;
    s.sessions->shutting_down = false;
    (void)store->remove(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::groq));
    assistant::AssistantConfig config;
    preferences::AppPreferences prefs;
    prefs.consentAccepted = true;
    refusal.arrange(s, config, prefs);
    ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(config)));
    ASSERT_TRUE(db::set_setting(db.repo(), "app_preferences", records::to_json_text(prefs)));
    const auto answer = call("start_session", {{"profileId", refusal.profile_id}});
    EXPECT_EQ(answer.kind, platform::CommandAnswer::Kind::Failure) << refusal.name;
    EXPECT_EQ(answer.body, refusal.expected) << refusal.name;
    EXPECT_EQ(sql("SELECT count(*) FROM sessions"), "0\n") << refusal.name;
  }
}

TEST_F(LiveSession, ConsentGivenWithTheStartIsStoredForLaterStarts) {
  preferences::AppPreferences prefs;
  prefs.transcriptionEngine = preferences::TranscriptionEngine::groq;
  ASSERT_TRUE(db::set_setting(db.repo(), "app_preferences", records::to_json_text(prefs)));
  // The consent stays stored although this start is refused: it is saved before the key check and
  // not taken back when that check fails.
  const auto refused = call("start_session", {{"profileId", ""}, {"consentAccepted", true}});
  EXPECT_NE(refused.body.find("NoApiKey"), std::string::npos);  // no groq key: refused after the consent step
  EXPECT_NE(sql("SELECT value FROM settings WHERE key = 'app_preferences'").find("\"consentAccepted\":true"),
            std::string::npos);
  // Every page hears of the consent, as of any other save.
  const auto announced = app->events();
  const auto preferences_event = std::find_if(announced.begin(), announced.end(),
                                              [](const auto& event) { return event.name == "app-preferences"; });
  ASSERT_NE(preferences_event, announced.end());
  EXPECT_EQ(preferences_event->payload["consentAccepted"], true);
}

TEST_F(LiveSession, WithoutALoopbackDeviceTheStartFailsWithAudioInitAndLeavesNoRow) {
  // Key and consent are in place and no device is added, so the start gets as far as opening the
  // audio and fails there.
  store_key(secrets::ProviderId::openAi);
  configure(assistant::AssistantConfig{});
  const auto answer = call("start_session", {{"profileId", ""}});
  EXPECT_EQ(
      answer.body,
      R"({"code":"AudioInit","messageId":"error.audio_device","details":"Could not start audio capture or local VAD. Check your selected device."})");
  EXPECT_EQ(sql("SELECT count(*) FROM sessions"), "0\n");
  std::vector<std::string> states;
  for (const auto& event : copilot_events()) {
    if (event["type"] == "sessionState") states.push_back(event["payload"]["state"]);
  }
  // The start had already announced "arming" when the audio failed, so "stopped" has to follow, or
  // listeners would be left with a session that does not exist.
  EXPECT_EQ(states, (std::vector<std::string>{"arming", "stopped"}));
  EXPECT_FALSE(sessions->active_session_id.lock()->has_value());
}

TEST_F(LiveSession, RetentionPurgesOldSessionsButNeverWithAPeriodTheUserCouldNotChoose) {
  store_key(secrets::ProviderId::openAi);
  // In milliseconds, like the clock: 24 × 60 × 60 × 1000 = 86'400'000. The old session ended 8 ×
  // 86'400'000 = 691'200'000 ms ago, one day beyond a retention of seven days.
  const auto day = std::int64_t{86'400'000};
  const auto now = base::now_unix_millis();
  profile::Profile general;
  general.id = std::string(profile::kGeneralProfileId);
  // Saved by hand because the old session belongs to this profile and is created before the first
  // start.
  ASSERT_TRUE(db::save_profile(db.repo(), general));
  speak_on_loopback("Hello");
  // A hand-edited 0 skips the purge; 7 removes the session that ended eight days ago.
  for (const std::uint32_t retention : {0u, 7u}) {
    (void)db::create_session(db.repo(), "old-ended", std::string(profile::kGeneralProfileId), "t", true, now - 9 * day,
                             now - 8 * day);
    preferences::AppPreferences prefs;
    prefs.retentionDays = retention;
    configure(assistant::AssistantConfig{}, prefs);
    const auto started = call("start_session", {{"profileId", ""}});
    ASSERT_EQ(started.kind, platform::CommandAnswer::Kind::Json) << started.body;
    // Read while the new session is still running, so the purge must belong to the start and not
    // to the stop.
    EXPECT_EQ(sql("SELECT count(*) FROM sessions WHERE id = 'old-ended'"), retention == 0 ? "1\n" : "0\n");
    ASSERT_EQ(call("stop_session").kind, platform::CommandAnswer::Kind::Json);
  }
}

TEST_F(LiveSession, ASecondStopSucceedsAndAnnouncesStoppedAgain) {
  // No session was started, so both stops find the slots empty. They still succeed, and each
  // announces "stopped", which makes two events.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(call("stop_session").kind, platform::CommandAnswer::Kind::Json);
  std::size_t stopped = 0;
  for (const auto& event : copilot_events()) stopped += event["payload"]["state"] == "stopped";
  EXPECT_EQ(stopped, 2u);
}

}  // namespace
}  // namespace parlune::ipc

namespace parlune::ipc {
namespace {

TEST_F(LiveSession, ALostCaptureDeviceEndsTheSessionAndTheFinalisationWritesItsEnd) {
  store_key(secrets::ProviderId::openAi);
  configure(assistant::AssistantConfig{});
  speak_on_loopback("Hello there");
  const auto started = call("start_session", {{"profileId", ""}});
  ASSERT_EQ(started.kind, platform::CommandAnswer::Kind::Json) << started.body;
  // The body is a JSON string with its quotes; parsing removes them, so the id can be put into the
  // query below.
  const std::string id = nlohmann::json::parse(started.body).get<std::string>();
  // Capture ends from outside here, without a stop command. Both the stopped state and an alert
  // must follow, but in no fixed order, because wait_for searches from the first event each time.
  audio->remove_device(Direction::Output, "Speakers");
  ASSERT_TRUE(wait_for("sessionState", [](const auto& payload) { return payload["state"] == "stopped"; }));
  ASSERT_TRUE(wait_for("systemAlert"));
  // The finalisation runs after the generation task's end and announces
  // nothing: look at the slot until it is free, however long that takes here.
  while (sessions->active_session_id.lock()->has_value()) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(sessions->command_sender.lock()->has_value());
  // No stop_session has run, so the end time comes from the finalisation. The row is read as soon
  // as the slot is free, which means that the end must be written before the active id is cleared.
  EXPECT_EQ(sql("SELECT ended_at IS NOT NULL FROM sessions WHERE id = '" + id + "'"), "1\n");
}

}  // namespace
}  // namespace parlune::ipc

namespace parlune::ipc {
namespace {

// The orchestrator is stuck behind a full command channel and an assistant
// save waits for room in it while holding the session's slot: the stop still
// ends, because it cancels the session before it waits for the slot.
TEST_F(LiveSession, AStopEndsWhileASaveWaitsOnAFullChannelHoldingTheSessionSlot) {
  profile::Profile general;
  general.id = std::string(profile::kGeneralProfileId);
  ASSERT_TRUE(db::save_profile(db.repo(), general));
  ASSERT_TRUE(db::create_session(db.repo(), "s2", general.id, "t", true, base::now_unix_millis(), std::nullopt));
  auto [sender, receiver] = session::session_command_channel();
  // Fills the channel. try_send fails once there is no room, and since nothing is received, a send
  // that waits for room stays blocked.
  while (sender.try_send(session::SessionCommand::SetPaused{true})) {
  }
  // stop carries the request to end the session; finished reports that the session's side is done.
  // The two point in opposite directions and must not be the same token.
  rt::CancellationToken stop;
  rt::CancellationToken finished;
  *sessions->active_session_id.lock() = "s2";
  sessions->status->lock()->session_id = "s2";
  *sessions->command_sender.lock() = sender;
  *sessions->stop_token.lock() = stop;
  *sessions->finish_token.lock() = stop.child();
  *sessions->finished_token.lock() = finished;
  // The session's side: once stopped, the orchestrator lets go of its inbox and
  // the generation task ends.
  std::jthread session_side([&, receiver = std::move(receiver)]() mutable {
    // After the cancellation the inner block takes over the receiver and destroys it. That closes
    // the channel and releases the save blocked in its send; finished is reported after that.
    // Keeping the receiver until the end of the thread would reverse this order.
    stop.wait();
    { auto gone = std::move(receiver); }
    finished.cancel();
  });

  assistant::AssistantConfig config;
  config.answerLanguage = "Indonesian";
  // Runs on a thread of its own because its send cannot finish until the receiver is gone. The
  // save must still answer with success then: the configuration was stored before the send, and
  // losing the session does not undo that.
  std::jthread save([&] {
    EXPECT_EQ(call("assistant_save", {{"config", nlohmann::json::parse(records::to_json_text(config))}}).kind,
              platform::CommandAnswer::Kind::Json);
  });
  // The save has stored the configuration and holds the slot on its way to the send.
  ASSERT_TRUE(app->wait_for_events("copilot-event", 1, 20s));

  // The stop gets its own thread so that the test can wait with a time limit. The promise is
  // shared, so it lives as long as either the thread or the test needs it.
  auto stopped = std::make_shared<std::promise<bool>>();
  std::jthread stopping([&, stopped] { stopped->set_value(stop_session(*sessions, db.repo()).has_value()); });
  auto outcome = stopped->get_future();
  const bool ended = outcome.wait_for(30s) == std::future_status::ready;
  if (!ended) stop.cancel();  // releases the threads so that the failure is reported, not hung
  ASSERT_TRUE(ended) << "stop_session hung";
  EXPECT_TRUE(outcome.get());
  // Joined before the final checks, so the save has finished with the slot and its own expectation
  // has been evaluated.
  save.join();
  EXPECT_EQ(sql("SELECT ended_at IS NOT NULL FROM sessions WHERE id = 's2'"), "1\n");
  EXPECT_FALSE(sessions->active_session_id.lock()->has_value());
}

}  // namespace
}  // namespace parlune::ipc

namespace parlune::ipc {
namespace {

constexpr char kNoSession[] = R"({"code":"NoActiveSession","messageId":"error.no_active_session"})";
constexpr char kSteerTooLong[] =
    R"({"code":"Validation","messageId":"error.internal","details":"Isi arahan singkat maksimal 1.200 byte."})";

// Error bodies are JSON too, so successes get the prefix "ok:" and one comparison covers both the
// kind and the body.
std::string answer_text(const platform::CommandAnswer& answer) {
  return answer.kind == platform::CommandAnswer::Kind::Json ? "ok:" + answer.body : answer.body;
}

TEST_F(LiveSession, WithoutASessionEachCommandAnswersByItsOwnRule) {
  struct Case {
    const char* command;
    nlohmann::json arguments;
    std::string expected;
  };
  // The cases show which check comes first. A direction is measured before the session is looked
  // for, after trimming: 1201 letters are refused as too long, while 1200 with blanks around them
  // pass and then find no session. Blanks alone are refused with the same text as a long one. A
  // correction looks for the session first, so 20000 letters, above its own limit, still give
  // NoActiveSession.
  const Case cases[] = {
      {"cancel_generation", nlohmann::json::object(), "ok:null"},
      // Without answers the key check comes first.
      {"force_answer", nlohmann::json::object(),
       R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Transkripsi lokal tetap berjalan. Hubungkan API untuk membuat rangkuman AI."})"},
      {"steer_answer", {{"direction", " \t "}}, kSteerTooLong},
      {"steer_answer", {{"direction", std::string(1201, 'a')}}, kSteerTooLong},
      {"steer_answer", {{"direction", "  " + std::string(1200, 'a') + "  "}}, kNoSession},
      {"correct_last_transcript", {{"turnSeq", 1}, {"text", std::string(20000, 'a')}}, kNoSession},
      {"finish_meeting", nlohmann::json::object(), kNoSession},
      {"set_session_paused", {{"paused", false}}, kNoSession},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_text(call(c.command, c.arguments)), c.expected)
        << c.command << " " << c.arguments.dump().substr(0, 40);
  }
  // With answers enabled, force_answer gets past the key check and reaches the missing session.
  sessions->status->lock()->metrics.generationEnabled = true;
  EXPECT_EQ(answer_text(call("force_answer")), kNoSession);
}

// The slots of a running session filled by hand, with the test playing its
// orchestrator: every command that wants a reply gets success at once.
class SessionCommands : public LiveSession {
 public:
  // Sets up session s1 both in the database and in the slots, as if a start had succeeded.
  // finished_token stays empty, because no generation task runs here that could report its end.
  // Answers are enabled in the metrics; otherwise force_answer would stop at its key check.
  SessionCommands() {
    auto [sender, receiver] = session::session_command_channel();
    // Held in an optional so that a test can drop the receiver with reset() and so play an
    // orchestrator that has ended.
    inbox.emplace(std::move(receiver));
    profile::Profile general;
    general.id = std::string(profile::kGeneralProfileId);
    EXPECT_TRUE(db::save_profile(db.repo(), general));
    EXPECT_TRUE(db::create_session(db.repo(), "s1", general.id, "t", true, base::now_unix_millis(), std::nullopt));
    *sessions->active_session_id.lock() = "s1";
    *sessions->command_sender.lock() = sender;
    *sessions->stop_token.lock() = stop;
    *sessions->finish_token.lock() = finish;
    auto status = sessions->status->lock();
    status->session_id = "s1";
    status->metrics.generationEnabled = true;
  }

  // The orchestrator thread waits in recv with this token and takes no notice of the jthread's own
  // stop request. Without the cancel, joining it would hang. The members of this class are
  // destroyed before ~LiveSession runs, so the stop there would come too late.
  ~SessionCommands() override { stop.cancel(); }

  void play_orchestrator() {
    orchestrator = std::jthread([this] {
      // The loop ends when recv returns nothing, as it does once stop is cancelled.
      while (auto command = inbox->recv(&stop)) {
        std::visit(
            [](auto& message) {
              // Decided at compile time for each message type: those with a reply member get a
              // default result, which counts as success, and the others are just taken out. A
              // command waiting for its reply would not return without this.
              if constexpr (requires { message.reply; }) (void)message.reply.send(session::CommandReplyResult{});
            },
            command->message);
      }
    });
  }

  void set_mode(assistant::AssistantMode mode) {
    assistant::AssistantConfig config;
    config.mode = mode;
    ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(config)));
  }

  rt::CancellationToken stop;
  // A child of stop: cancelling stop cancels it too, but cancelling finish leaves stop untouched.
  rt::CancellationToken finish = stop.child();
  std::optional<session::SessionCommandReceiver> inbox;
  // Declared last, so it is joined before the inbox it reads from is destroyed.
  std::jthread orchestrator;
};

TEST_F(SessionCommands, LengthsModesAndTheBacklogDecideWhatReachesTheSession) {
  play_orchestrator();
  // The untrimmed text counts for a correction; the trimmed one for a direction.
  EXPECT_EQ(answer_text(call("correct_last_transcript", {{"turnSeq", 1}, {"text", std::string(16000, 'a')}})),
            "ok:null");
  EXPECT_EQ(answer_text(call("correct_last_transcript", {{"turnSeq", 1}, {"text", std::string(16000, 'a') + " "}})),
            R"({"code":"Validation","messageId":"error.internal","details":"Isi koreksi maksimal 16.000 byte."})");
  for (const auto mode : {assistant::AssistantMode::meeting, assistant::AssistantMode::teleprompter,
                          assistant::AssistantMode::translate}) {
    // The mode comes from the stored configuration at the time of the call, so a changed setting
    // takes effect without touching the session's slots.
    set_mode(mode);
    EXPECT_EQ(
        answer_text(call("steer_answer", {{"direction", "Mention the budget"}})),
        R"({"code":"Validation","messageId":"error.internal","details":"Arahan tersedia pada mode bantuan percakapan."})");
  }
  set_mode(assistant::AssistantMode::interview);
  EXPECT_EQ(answer_text(call("steer_answer", {{"direction", "Mention the budget"}})), "ok:null");

  // Back-pressure: a resume waits for a ready backlog of at most 16 s; a pause never does.
  const auto backlog = [&](std::uint32_t queued_ms) {
    // The guard is released when the lambda returns. Holding it longer would block the command
    // that follows, which has to change the same metrics.
    auto status = sessions->status->lock();
    status->metrics.backpressurePaused = true;
    status->metrics.backpressureReady = true;
    status->metrics.queuedAudioMs = queued_ms;
  };
  backlog(16001);
  EXPECT_EQ(
      answer_text(call("set_session_paused", {{"paused", false}})),
      R"({"code":"Backlog","messageId":"error.pipeline","details":"Tunggu antrean audio berkurang sebelum melanjutkan tangkapan."})");
  // The pause passes with 16001 ms queued and clears backpressurePaused as well, so the flags must
  // be set again before the resume is tried at the limit of exactly 16000.
  EXPECT_EQ(answer_text(call("set_session_paused", {{"paused", true}})), "ok:null");
  EXPECT_FALSE(sessions->status->lock()->metrics.backpressurePaused);
  backlog(16000);
  EXPECT_EQ(answer_text(call("set_session_paused", {{"paused", false}})), "ok:null");
  EXPECT_FALSE(sessions->status->lock()->metrics.backpressurePaused);
}

TEST_F(SessionCommands, FinishingIsForMeetingsAndOnlyOnce) {
  set_mode(assistant::AssistantMode::interview);
  // The slots are filled, yet outside meeting mode the answer is the same as without a session.
  EXPECT_EQ(answer_text(call("finish_meeting")), kNoSession);
  set_mode(assistant::AssistantMode::meeting);
  EXPECT_EQ(answer_text(call("finish_meeting")), "ok:null");
  // The session is asked to finish and not to stop, so just the child token may be cancelled.
  EXPECT_TRUE(finish.is_cancelled());
  EXPECT_FALSE(stop.is_cancelled());
  // The second call finds finish already cancelled. It succeeds as well, but the event count must
  // stay the same, so the finish is announced once.
  const auto events = app->events().size();
  EXPECT_EQ(answer_text(call("finish_meeting")), "ok:null");
  EXPECT_EQ(app->events().size(), events);
}

TEST_F(SessionCommands, TheFinalisationLeavesANewerSessionAloneAndEmptiesTheSlotsEvenWhenTheEndIsNotWritten) {
  // The finalisation is called directly on this thread, so both tokens it is given are cancelled
  // beforehand; otherwise it could wait for an end that nothing here would report.
  stop.cancel();
  rt::CancellationToken finished;
  finished.cancel();
  const auto db_state = std::make_shared<db::DbRepo>(db.repo());
  // A newer session holds the slots: nothing of it is touched, nor the old row.
  *sessions->active_session_id.lock() = "s2";
  finalize_session_task("s1", stop, finished, sessions, db_state);
  EXPECT_EQ(*sessions->active_session_id.lock(), std::optional<std::string>("s2"));
  EXPECT_TRUE(sessions->command_sender.lock()->has_value());
  EXPECT_TRUE(sessions->stop_token.lock()->has_value());
  EXPECT_EQ(sql("SELECT ended_at IS NULL FROM sessions WHERE id = 's1'"), "1\n");
  // Its own session, with the end refused by the database: the slots still empty.
  *sessions->active_session_id.lock() = "s1";
  // Makes updates of sessions fail, so ended_at stays null. The slots must be emptied all the
  // same, or the application would go on treating a finished session as active.
  db.exec("CREATE TRIGGER refuse_end BEFORE UPDATE ON sessions BEGIN SELECT RAISE(ABORT, 'disk busy'); END;");
  finalize_session_task("s1", stop, finished, sessions, db_state);
  EXPECT_FALSE(sessions->active_session_id.lock()->has_value());
  EXPECT_FALSE(sessions->command_sender.lock()->has_value());
  EXPECT_FALSE(sessions->stop_token.lock()->has_value());
  EXPECT_FALSE(sessions->finish_token.lock()->has_value());
  EXPECT_EQ(sql("SELECT ended_at IS NULL FROM sessions WHERE id = 's1'"), "1\n");
}

TEST_F(SessionCommands, AnEndedOrchestratorBehindFilledSlotsMeansNoSession) {
  // Closes the channel while the sender stays in its slot. The send itself now fails, and the user
  // must get the same error as for an empty slot.
  inbox.reset();
  EXPECT_EQ(answer_text(call("force_answer")), kNoSession);
}

}  // namespace
}  // namespace parlune::ipc
