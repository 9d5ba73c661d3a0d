#include "session/runtime/generation_task.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::session {
namespace {

using audio::CaptureKind;

// The task over a real database file, fed a queue of commands that ends with
// Finish, run to its end on the test's thread.
class GenerationTaskTest : public ::testing::Test {
 protected:
  GenerationTaskTest() {
    profile::Profile general;
    general.id = std::string(profile::kGeneralProfileId);
    EXPECT_TRUE(db::save_profile(database.repo(), general));
    EXPECT_TRUE(db::create_session(database.repo(), "s1", general.id, "t", true, base::now_unix_millis(), std::nullopt));
    status->lock()->session_id = "s1";
  }

  void run(std::vector<GenerationCommand::Message> messages, std::optional<TranscriptSharing> sharing) {
    auto [sender, receiver] = generation_command_channel();
    auto [orchestrator, orchestrator_receiver] = session_command_channel();
    for (auto& message : messages) ASSERT_TRUE(sender.try_send(std::move(message)));
    ASSERT_TRUE(sender.try_send(GenerationCommand::Finish{}));
    generation_task(GenerationTaskContext{
        .events = SessionEventContext{app, "s1", status},
        .db = std::make_shared<db::DbRepo>(database.repo()),
        .stop_token = {},
        .finished_token = finished,
        .commands = std::move(receiver),
        .orchestrator = orchestrator,
        .models = {},
        .transcription_model = "gpt-transcribe",
        .answer_model = "gpt-6-luna",
        .vision_model = "gpt-6.1-sol",
        .config = {},
        .profile = {},
        .screen_solve_in_flight = std::make_shared<std::atomic<bool>>(false),
        .sharing = std::move(sharing),
    });
  }

  test::TempDatabase database;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  SharedStatus status = std::make_shared<rt::Guarded<SessionStatus>>();
  rt::CancellationToken finished;
};

GenerationCommand::RecordTranscript transcript(std::uint32_t turn, CaptureKind channel, std::string text) {
  return {std::move(text), "API utama", turn, 120, channel};
}

TEST_F(GenerationTaskTest, ASharedSessionHandsOverItsTranscriptsWithTheirCorrectionsAtTheEnd) {
  std::optional<TranscriptLog> shared;
  run({transcript(1, CaptureKind::Loopback, "Tell me"), transcript(1, CaptureKind::Loopback, "Tell me about it?"),
       transcript(1, CaptureKind::Mic, "Sure."), transcript(2, CaptureKind::Loopback, "And the team?"),
       GenerationCommand::CorrectTranscript{"Tell me about Acme?", 1}},
      TranscriptSharing{{}, [&](TranscriptLog log) { shared = std::move(log); }});

  ASSERT_TRUE(shared);
  ASSERT_EQ(shared->entries().size(), 3u);
  EXPECT_EQ(shared->entries()[0].label, kSystemLabel);
  EXPECT_EQ(shared->entries()[0].text, "Tell me about Acme?");
  EXPECT_EQ(shared->entries()[1].label, kMicrophoneLabel);
  EXPECT_EQ(shared->entries()[2].text, "And the team?");
  EXPECT_TRUE(finished.is_cancelled());
}

}  // namespace
}  // namespace parlune::session
