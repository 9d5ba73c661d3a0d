// A live session on the real PulseAudio layer: paplay speaks into the headless
// desktop's null sink, the session records the sink's monitor, and the speech
// becomes a stored transcript through the loopback fake of the AI services.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "assistant/assistant_config_record.h"
#include "db/settings.h"
#include "ipc/session_control.h"
#include "lifecycle/commands.h"
#include "platform/linux/pulse_audio_host.h"
#include "platform/memory/memory_credential_store.h"
#include "preferences/app_preferences_record.h"
#include "records/codec.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "support/fake_ai_server.h"
#include "support/process.h"
#include "support/speech.h"
#include "support/temp_database.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace parlune::ipc {
namespace {

using namespace std::chrono_literals;

// The same text is spoken, returned by the fake transcription and expected in the database, so the
// test does not depend on how well the speech could be recognized.
constexpr char kQuestion[] = "What made you apply for this role?";

TEST(PulseLiveSession, SpeechPlayedIntoTheSinkBecomesAStoredTranscript) {
  const char* sink = std::getenv("PARLUNE_TEST_SINK");
  if (sink == nullptr)
    GTEST_SKIP() << "no PulseAudio in this headless desktop (tests/headless-env sets PARLUNE_TEST_SINK)";
  // Holds both the spoken WAV and the application's data folder, so the run leaves its files in
  // one temporary place.
  test::TempDir folder;
  const auto wav = (folder.path() / "question.wav").string();
  ASSERT_TRUE(test::speak_to_wav(kQuestion, wav, 48000, 2)) << "espeak-ng or sox failed";

  test::TempDatabase db;
  test::FakeAiServer fake;
  // The replies are set up before the session starts, since the first request can arrive while the
  // speech is still playing.
  fake.answer(test::kOpenAiTranscriptions, test::sse_answer({test::transcript_done(kQuestion)}));
  fake.answer_always(test::kResponses,
                     test::sse_answer({test::responses_delta("<type>BEHAVIORAL</type><script>Growth.</script>"),
                                       test::responses_completed(10, 4)}));
  auto app = std::make_shared<testing::TestApp>();
  auto sessions = std::make_shared<app_session::AppSessionState>(app);
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  (void)store->write(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::openAi), "sk-test");
  app->states().add(std::make_shared<db::DbRepo>(db.repo()));
  app->states().add(sessions);
  // Both provider origins point at the fake server, so the stored key is only ever used against
  // the loopback address.
  app->states().add(std::make_shared<secrets::ProviderCredentials>(
      store, secrets::ProviderOrigins{fake.openai_origin(), fake.groq_origin()}));
  app->states().add(platform::pulse::make_pulse_audio_host());
  app->set_app_data_folder(folder.path() / "data");
  lib::CommandRegistry commands;
  lifecycle::register_application_commands(commands);
  preferences::AppPreferences preferences;
  preferences.consentAccepted = true;
  // The settings go into the database as JSON text before the start command is called, so the
  // session finds them there.
  ASSERT_TRUE(db::set_setting(db.repo(), "assistant_config", records::to_json_text(assistant::AssistantConfig{})));
  ASSERT_TRUE(db::set_setting(db.repo(), "app_preferences", records::to_json_text(preferences)));

  // The session must be recording before the player starts, or the beginning of the question would
  // be lost.
  const auto started = *testing::call_command(commands, *app, "start_session", {{"profileId", ""}}, "overlay");
  ASSERT_EQ(started.kind, platform::CommandAnswer::Kind::Json) << started.body;
  test::ChildProcess player({"paplay", std::string("--device=") + sink, wav});
  // This waits only for the playback to end; the transcript and the answer may still be on their
  // way, which is what the loop below waits for.
  ASSERT_TRUE(player.wait());

  // The answer is stored once generationCompleted is out.
  for (;;) {
    // Counting the events already looked at lets the wait ask for one more than that. An event
    // that arrives between the snapshot and the wait therefore counts and is not missed. The 30
    // seconds apply to each further event, not to the whole answer.
    std::size_t seen = 0;
    bool completed = false;
    for (const auto& event : app->events()) {
      if (event.name != "copilot-event") continue;
      ++seen;
      completed = completed || event.payload["type"] == "generationCompleted";
    }
    if (completed) break;
    ASSERT_TRUE(app->wait_for_events("copilot-event", seen + 1, 30s)) << "no answer after the speech";
  }
  ASSERT_EQ(testing::call_command(commands, *app, "stop_session", {}, "overlay")->kind,
            platform::CommandAnswer::Kind::Json);
  // A separate sqlite3 process reads the file, so it sees only what was committed. It prints
  // columns split by a bar and one row per line; the order by id puts the question before its
  // answer.
  EXPECT_EQ(test::program_output({"sqlite3", db.path().string(), "SELECT role, content FROM messages ORDER BY id"}),
            std::string("interviewer|") + kQuestion + "\nassistant|<type>BEHAVIORAL</type><script>Growth.</script>\n");
  // The segment sent was real speech: a WAV of at least the spoken length.
  const auto sent = fake.requests(test::kOpenAiTranscriptions);
  // Exactly one upload means the question was not cut into several segments.
  ASSERT_EQ(sent.size(), 1u);
  // 32000 bytes are one second of 16 kHz 16-bit mono. A request without the file part counts as
  // size 0 and fails here.
  EXPECT_GT(test::part(sent[0], "file").value_or("").size(), 16000u * 2);
}

}  // namespace
}  // namespace parlune::ipc
