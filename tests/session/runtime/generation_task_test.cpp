/*
 * Runs generation_task over a real database file, with the test in the orchestrator's place. A
 * test lists its commands, run() queues them with Finish behind them and calls the task on the
 * test's thread, and the results are then read from four places: the commands sent back, the app's
 * events, the shared status and the database rows. The chat provider yields no text, so pieces and
 * completions reach the task as commands from the test; the provider itself records key reads and
 * whether earlier streams had been cancelled.
 */
#include "session/runtime/generation_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "assistant/assistant_config_record.h"
#include "base/clock.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "db/settings.h"
#include "records/codec.h"
#include "session/session_texts.h"
#include "support/process.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::session {
namespace {

using audio::CaptureKind;

// Every answer stream stays open and silent until its token fires: the test
// plays the orchestrator and forwards the pieces itself.
class SilentChat final : public ai::ChatProvider {
 public:
  bool text_only() const override { return false; }
  std::optional<ai::StartedAuthorization> start_authorization() const override {
    // Counts the reads started, whether or not a request follows; a job cancelled early may never
    // get as far as stream_chat.
    ++key_reads_started;
    return ai::StartedAuthorization(ai::key_access("", "sk-a"));
  }
  ai::ChatStream stream_chat(ai::ChatRequest request, rt::CancellationToken token) const override {
    {
      std::lock_guard lock(mutex_);
      // Counted before the look at the token, so a request that arrives already cancelled must
      // carry its key too.
      requests_without_started_key_ += request.authorization ? 0 : 1;
      // A job cancelled while it was on its way starts late, after the next
      // one; only a job still wanted must find every earlier one cancelled.
      if (!token.is_cancelled()) {
        // The result sticks: once a wanted stream finds an earlier one still running,
        // earlier_ended_ stays false for the rest of the test.
        for (const auto& earlier : tokens_) earlier_ended_ = earlier_ended_ && earlier.is_cancelled();
      }
      tokens_.push_back(token);
    }
    auto [sender, receiver] = rt::unbounded_channel<ai::ChatStreamItem>();
    // The thread holds the sender until the token fires. If the sender went out of scope here, the
    // stream would end at once, and the job would see an answer without text.
    std::thread([sender = std::move(sender), token] { token.wait(); }).detach();
    return ai::ChatStream(std::move(receiver));
  }
  // True while every stream still wanted began after the ones before it had been cancelled.
  bool one_at_a_time() const {
    std::lock_guard lock(mutex_);
    return earlier_ended_;
  }
  int requests_without_started_key() const {
    std::lock_guard lock(mutex_);
    return requests_without_started_key_;
  }
  mutable std::atomic<int> key_reads_started = 0;

 private:
  // The provider's methods are const and run on the jobs' threads while the test reads the
  // results, hence the mutable members behind a lock.
  mutable std::mutex mutex_;
  mutable std::vector<rt::CancellationToken> tokens_;
  mutable bool earlier_ended_ = true;
  mutable int requests_without_started_key_ = 0;
};

// The task over a real database file, fed a queue of commands that ends with
// Finish, run to its end on the test's thread.
class GenerationTaskTest : public ::testing::Test {
 protected:
  GenerationTaskTest() {
    profile::Profile general;
    general.id = std::string(profile::kGeneralProfileId);
    // The profile is saved first because the session row names it.
    EXPECT_TRUE(db::save_profile(database.repo(), general));
    EXPECT_TRUE(
        db::create_session(database.repo(), "s1", general.id, "t", true, base::now_unix_millis(), std::nullopt));
    auto locked = status->lock();
    locked->session_id = "s1";
    locked->metrics.generationEnabled = true;
  }

  // Stores the config in the database, so it has to be called before run() for the task to find
  // it.
  void configure(assistant::AssistantConfig config) {
    ASSERT_TRUE(db::set_setting(database.repo(), "assistant_config", records::to_json_text(config)));
  }

  // What the task sent back to the orchestrator.
  std::vector<SessionCommand> run(std::vector<GenerationCommand::Message> messages,
                                  std::optional<TranscriptSharing> sharing = std::nullopt) {
    // Both channels are made here anew, so each run() starts with empty queues, while the
    // database, events and status carry over within a test.
    auto [sender, receiver] = generation_command_channel();
    auto [orchestrator, orchestrator_receiver] = session_command_channel();
    // Everything is queued before the task starts, so the queue must have room for the whole list
    // and Finish; a refused command fails the test here.
    for (auto& message : messages) EXPECT_TRUE(sender.try_send(std::move(message)));
    EXPECT_TRUE(sender.try_send(GenerationCommand::Finish{}));
    // The same provider fills all three model places, so its counters see a request whichever
    // place the task picks. The call returns after Finish has been handled, and the replies can
    // then be taken without waiting.
    generation_task(GenerationTaskContext{
        .events = SessionEventContext{app, "s1", status},
        .db = std::make_shared<db::DbRepo>(database.repo()),
        .stop_token = {},
        .finished_token = finished,
        .commands = std::move(receiver),
        .orchestrator = orchestrator,
        .models = {chat, chat, chat},
        .transcription_model = "gpt-transcribe",
        .answer_model = "gpt-6-luna",
        .vision_model = "gpt-6.1-sol",
        .config = {},
        .profile = {},
        .screen_solve_in_flight = std::make_shared<std::atomic<bool>>(false),
        .sharing = std::move(sharing),
    });
    std::vector<SessionCommand> sent;
    while (auto command = orchestrator_receiver.try_recv()) sent.push_back(std::move(*command));
    return sent;
  }

  std::vector<nlohmann::ordered_json> events_of(const std::string& type) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& event : app->events()) {
      if (event.name == "copilot-event" && event.payload["type"] == type) out.push_back(event.payload["payload"]);
    }
    return out;
  }

  std::string sql(const std::string& query) {
    // A separate sqlite3 process reads the file, so the test sees what was really stored. It
    // prints one line per row with columns parted by a bar; if it fails, the marker text makes the
    // comparison fail visibly.
    return test::program_output({"sqlite3", database.path().string(), query}).value_or("<sqlite3 failed>");
  }

  test::TempDatabase database;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  SharedStatus status = std::make_shared<rt::Guarded<SessionStatus>>();
  rt::CancellationToken finished;
  std::shared_ptr<SilentChat> chat = std::make_shared<SilentChat>();
};

GenerationCommand::RecordTranscript transcript(std::uint32_t turn, CaptureKind channel, std::string text) {
  return {std::move(text), "API utama", turn, 120, channel};
}

// Four transcripts give three entries: the second text of turn 1 on the loopback channel replaces
// the first. The correction for turn 1 then changes that entry and leaves the microphone's entry
// of the same turn alone.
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

GenerationCommand::Generate generate(std::string id, std::uint32_t turn = 1) {
  return {std::move(id), std::nullopt, std::nullopt, turn};
}

GenerationCommand::ForwardDelta piece(std::string id, std::string text) { return {std::move(id), std::move(text)}; }

TEST_F(GenerationTaskTest, ChangingTheProfileDuringASessionKeepsItFromBeingShared) {
  // The session was created under the general profile, while the stored config names another, so
  // the sharing callback must not be called.
  assistant::AssistantConfig config;
  config.profileId = "someone-else";
  configure(config);
  bool shared = false;
  run({transcript(1, CaptureKind::Loopback, "Tell me about it?"), generate("r1")},
      TranscriptSharing{{}, [&](TranscriptLog) { shared = true; }});
  EXPECT_FALSE(shared);
}

// r1 gets pieces 1 and 2, the empty one included, and r2 starts again at 1. r1 is never completed,
// since r2 takes its place.
TEST_F(GenerationTaskTest, PiecesAreNumberedPerRequestAndANewRequestCancelsTheRunningJob) {
  run({transcript(1, CaptureKind::Loopback, "Tell me about it?"), generate("r1"), piece("r1", ""), piece("r1", "Hel"),
       generate("r2"), piece("r2", "Sure."), GenerationCommand::CompleteRequest{"r2"}, generate("r3"),
       GenerationCommand::CompleteRequest{"r3"}});

  std::vector<std::pair<std::string, std::uint32_t>> seqs;
  for (const auto& delta : events_of("tokenDelta")) seqs.emplace_back(delta["requestId"], delta["seq"]);
  EXPECT_EQ(seqs, (std::vector<std::pair<std::string, std::uint32_t>>{{"r1", 1}, {"r1", 2}, {"r2", 1}}));
  EXPECT_EQ(events_of("tokenDelta")[0]["delta"], "");
  // A job may be cancelled before it calls the service; one that did was
  // cancelled before the next began.
  EXPECT_TRUE(chat->one_at_a_time());
  // An answer without a piece: its first token is its end.
  const auto completed = events_of("generationCompleted");
  // The two completions are those of r2 and r3, so index 1 is r3, which got no piece.
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[1]["requestId"], "r3");
  EXPECT_EQ(completed[1]["ttftMs"], completed[1]["totalMs"]);
  // Two rows come back: the text of r2, then an empty line for the empty answer of r3. The "Hel"
  // of the replaced r1 leaves no assistant message.
  EXPECT_EQ(sql("SELECT content FROM messages WHERE role = 'assistant' ORDER BY id"), "Sure.\n\n");
}

TEST_F(GenerationTaskTest, EachAnswerRequestCarriesTheKeyReadStartedBeforeItsPromptWasBuilt) {
  run({transcript(1, CaptureKind::Loopback, "Tell me about it?"), generate("r1"), generate("r2"),
       GenerationCommand::CompleteRequest{"r2"}});
  // Two Generate commands start two reads, even though r1 is replaced by r2 and may never call the
  // service.
  EXPECT_EQ(chat->key_reads_started, 2);
  EXPECT_EQ(chat->requests_without_started_key(), 0);
}

TEST_F(GenerationTaskTest, TheAnswerAfterTheSessionLimitFailsWithTheLimitAlert) {
  assistant::AssistantConfig config;
  config.generationLimit = 3;
  configure(config);
  std::vector<GenerationCommand::Message> commands{transcript(1, CaptureKind::Loopback, "Tell me about it?")};
  // Each request is completed before the next is sent, so r4 fails because three answers were
  // already counted and not because it was replaced.
  for (const char* id : {"r1", "r2", "r3", "r4"}) {
    commands.push_back(generate(id));
    commands.push_back(GenerationCommand::CompleteRequest{id});
  }
  const auto sent = run(std::move(commands));
  std::vector<std::string> failed;
  for (const auto& command : sent) {
    if (const auto* failure = std::get_if<SessionCommand::AnswerFailed>(&command.message))
      failed.push_back(failure->request_id);
  }
  EXPECT_EQ(failed, std::vector<std::string>{"r4"});
  const auto alerts = events_of("systemAlert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["message"], texts::kAnswerLimitAlert);
  EXPECT_EQ(status->lock()->metrics.generationLimit, 3u);
}

TEST_F(GenerationTaskTest, TranscriptsAreStoredWithTheRoleOfTheirSourceAndTheModelOfTheirEngine) {
  // Puts the given engine name in place of the one transcript() fills in; separate turns keep the
  // three rows apart.
  const auto with = [](std::uint32_t turn, CaptureKind channel, const char* provider) {
    auto command = transcript(turn, channel, "text");
    command.provider = provider;
    return command;
  };
  run({with(1, CaptureKind::Loopback, "API utama"), with(2, CaptureKind::Mic, "Lokal"),
       with(3, CaptureKind::Loopback, "API kuota gratis")});
  // Loopback is stored as interviewer and the microphone as candidate. "API utama" gets the
  // transcription model passed in run(), "Lokal" has no model, which ifnull prints as none, and
  // "API kuota gratis" gets a model name that run() does not supply.
  EXPECT_EQ(sql("SELECT turn_seq, role, provider, ifnull(model, 'none') FROM messages ORDER BY id"),
            "1|interviewer|API utama|gpt-transcribe\n2|candidate|Lokal|none\n3|interviewer|API kuota "
            "gratis|whisper-large-v3-turbo\n");
}

}  // namespace
}  // namespace parlune::session
